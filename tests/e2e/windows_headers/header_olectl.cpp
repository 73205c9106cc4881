// <olectl.h> alone: the property frame over an object's pages.
#include <olectl.h>

// Returns the first failure, or else the result of the property frame.
HRESULT UsesOlectl(HWND owner, IUnknown* object) {
    ISpecifyPropertyPages* pages = nullptr;
    HRESULT hr = object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages));
    if (FAILED(hr)) return hr;
    // The zeros make the free below harmless when GetPages fails, since CoTaskMemFree accepts
    // null.
    CAUUID list = {0, nullptr};
    hr = pages->GetPages(&list);
    if (SUCCEEDED(hr))
        hr = OleCreatePropertyFrame(owner, 0, 0, L"Filter", 1, &object, list.cElems, list.pElems, 0, 0,
                                    nullptr);
    // The caller owns the array that GetPages allocates.
    CoTaskMemFree(list.pElems);
    pages->Release();
    return hr;
}
