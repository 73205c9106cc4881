/*
 * Lists the friendly names of a DirectShow device category and words the message that sets such a
 * list against a requested name that was not found.
 */
#include "Orvantis/CompressorNames.h"

std::vector<std::wstring> FriendlyNamesOf(REFGUID category) {
    std::vector<std::wstring> names;
    CComPtr<ICreateDevEnum> devices;
    CComPtr<IEnumMoniker> monikers;
    // An empty category makes CreateClassEnumerator return S_FALSE, a success code without an
    // enumerator, so the result is compared with S_OK instead of tested with FAILED.
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))) ||
        !devices || devices->CreateClassEnumerator(category, &monikers, 0) != S_OK || !monikers)
        return names;
    for (;;) {
        CComPtr<IMoniker> moniker;
        if (monikers->Next(1, &moniker, nullptr) != S_OK || !moniker) break;
        CComPtr<IPropertyBag> bag;
        // A device whose properties or name cannot be read is skipped, so the list can be shorter
        // than the category.
        if (FAILED(
                moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) ||
            !bag)
            continue;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
            names.emplace_back(value.bstrVal);
        VariantClear(&value);
    }
    return names;
}

std::wstring MissingCompressorText(const wchar_t* kind, const std::wstring& name,
                                   const std::vector<std::wstring>& installed) {
    std::wstring text = std::wstring(L"No ") + kind + L" compressor is named '" + name + L"'; ";
    if (installed.empty()) return text + L"none is installed";
    text += std::wstring(L"the installed ") + kind + L" compressor" +
            (installed.size() > 1 ? L"s are " : L" is ");
    // Two names, A and B, give "the installed video compressors are 'A', 'B'".
    for (size_t i = 0; i < installed.size(); ++i)
        text += (i ? L", '" : L"'") + installed[i] + L"'";
    return text;
}
