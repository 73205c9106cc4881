#include "GenericDShow/CommonUtils/RotUtils.h"

#include <cstdint>
#include <cwchar>

#include "GenericDShow/CommonUtils/DshException.h"
#include "com/rot.h"
#include "win32/messagebox.h"
#include "win32/wstdio.h"

namespace Dsh {

HRESULT AddGraphToRot(IUnknown* pUnkGraph, DWORD* pdwRegister) {
    if (!pUnkGraph || !pdwRegister) return E_POINTER;
    try {
        CComPtr<IRunningObjectTable> pROT;
        ThrowIfFailed(GetRunningObjectTable(0, &pROT), __FILE__, __LINE__,
                      "In AddGraphToRot: GetRunningObjectTable(0, &pROT)");
        // The pointer's low 32 bits, as the eight digits of the name.
        WCHAR wsz[128];
        std::swprintf(wsz, 128, L"FilterGraph %08x pid %08x", unsigned(uintptr_t(pUnkGraph) & 0xFFFFFFFFu),
                      unsigned(GetCurrentProcessId()));
        CComPtr<IMoniker> pMoniker;
        ThrowIfFailed(CreateItemMoniker(L"!", wsz, &pMoniker), __FILE__, __LINE__,
                      "In AddGraphToRot: CreateItemMoniker(L\"!\", wsz, &pMoniker)");
        ThrowIfFailed(
            pROT->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, pUnkGraph, pMoniker, pdwRegister), __FILE__,
            __LINE__,
            "In AddGraphToRot: pROT->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, pUnkGraph, pMoniker, "
            "pdwRegister)");
    } catch (const Exception::Generic& e) {
        return e.m_hr;
    }
    return S_OK;
}

void RevokeGraphFromRot(DWORD dwRegister) {
    CComPtr<IRunningObjectTable> pROT;
    if (SUCCEEDED(GetRunningObjectTable(0, &pROT)) && pROT) pROT->Revoke(dwRegister);
}

void ShowGraphInRot(IUnknown* pUnkGraph) {
    DWORD dwRegister = 0;
    if (FAILED(AddGraphToRot(pUnkGraph, &dwRegister))) return;
    MessageBoxW(nullptr, L"Graph added to ROT", L"DshHelper", MB_OK);
    RevokeGraphFromRot(dwRegister);
}

} // namespace Dsh
