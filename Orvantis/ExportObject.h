// What the seven export objects share: the host's settings pointer and the RenderPins frame.
//
// Every export object logs under the front end's one source name, .\Orvantis.cpp, although
// each has a file of its own here: to a host reading or filtering its log by source, the front
// end is one source, the one file it was when the library was first built, and its entries keep
// the name they always had.
#pragma once
#include <string>
#include <utility>

#include "GenericDShow/CommonUtils/DshException.h"
#include "Orvantis/LogHolder.h"
#include "orvantis/orvantis.h"

class COrvantExport : public COrvant {
  public:
    explicit COrvantExport(ExportSettings* pspd) : m_pspd(pspd) {}
    virtual ~COrvantExport() = default;
    void Release() override { delete this; }

    int SetSettings(ExportSettings* pspd) {
        m_pspd = pspd;
        return 0;
    }
    ExportSettings* GetSettings() const { return m_pspd; }

  protected:
    // The frame of every RenderPins: -1 without settings, -2 without an output file name, then the
    // chain's steps as one guarded block whose failure is logged and returned as its HRESULT.
    template <class Steps> HRESULT RenderFrame(Steps&& steps) {
        if (!m_pspd) return -1;
        if (m_pspd->m_strOutFileName.IsEmpty()) return -2;
        try {
            steps();
            return S_OK;
        } catch (const Dsh::Exception::Generic& e) {
            LogDshException(g_pLog, e);
            return e.m_hr;
        }
    }

    // The same frame for a chain in the host's graph from the host's video pin: a host that gives
    // no graph or no video pin gets E_POINTER after the two entry checks, with nothing created,
    // added or logged.
    template <class Steps> HRESULT RenderFrame(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, Steps&& steps) {
        if (!m_pspd) return -1;
        if (m_pspd->m_strOutFileName.IsEmpty()) return -2;
        if (!pGraphBuilder || !pVideoPin) return E_POINTER;
        return RenderFrame(std::forward<Steps>(steps));
    }

    ExportSettings* m_pspd;
};

// A failed step whose text (the failed call as source text, the step's own text, or nothing) is
// followed by a line that says in the user's terms what is wrong, for the host to show.
inline Dsh::Exception::Generic StepFailure(HRESULT hr, const char* file, int line, const char* text,
                                           const std::wstring& reason) {
    Dsh::Exception::Generic e(hr, file, line, text);
    if (!e.m_strMessage.empty()) e.m_strMessage += L"\r\n";
    e.m_strMessage += reason;
    return e;
}

// One step of a chain: a failure (a negative HRESULT) throws with the step's text; any success
// code lets the chain go on.
#define ORV_STEP(call, text)                                                                                 \
    do {                                                                                                     \
        HRESULT hrStep_ = (call);                                                                            \
        if (FAILED(hrStep_)) throw Dsh::Exception::Generic(hrStep_, ORV_LOG_SOURCE, __LINE__, text);         \
    } while (0)
