/*
 * Saves a filter graph to a compound file and loads it back. Both directions obtain IPersistStream
 * from the graph and let it write or read one named stream. Saving goes through a transacted
 * storage, so the file changes at the final commit and not before.
 */
#include "GenericDShow/CommonUtils/GraphFiles.h"

#include "com/storage.h"
#include "dshow/persiststream.h"

namespace Dsh {

namespace {
// Save and load must agree on this name; after a change, files saved earlier would fail in
// OpenStream.
const wchar_t kGraphStream[] = L"ActiveMovieGraph";
}

HRESULT SaveGraphToFile(IGraphBuilder* pGraph, LPCWSTR wszPath) {
    if (!pGraph || !wszPath) return E_POINTER;
    CComPtr<IStorage> storage;
    HRESULT hr = StgCreateDocfile(
        wszPath, STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
    if (FAILED(hr)) return hr;
    CComPtr<IStream> stream;
    hr = storage->CreateStream(kGraphStream, STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    CComPtr<IPersistStream> persist;
    hr = pGraph->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    // TRUE clears the graph's changed state as part of the save, before the commit below has
    // succeeded.
    hr = persist->Save(stream, TRUE);
    // The stream is let go first, so that it is no longer open when its parent storage commits.
    stream.Release();
    // Uncommitted, the transacted storage leaves the file as it was.
    if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
    return hr;
}

HRESULT LoadGraphFromFile(IGraphBuilder* pGraph, LPCWSTR wszPath) {
    if (!pGraph || !wszPath) return E_POINTER;
    // Compared with S_OK because a file that is no compound file answers S_FALSE, which FAILED
    // would let through.
    if (StgIsStorageFile(wszPath) != S_OK) return E_FAIL;
    CComPtr<IStorage> storage;
    HRESULT hr = StgOpenStorage(wszPath, nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE,
                                nullptr, 0, &storage);
    if (FAILED(hr)) return hr;
    CComPtr<IPersistStream> persist;
    hr = pGraph->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    CComPtr<IStream> stream;
    hr = storage->OpenStream(kGraphStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr)) return hr;
    return persist->Load(stream);
}

} // namespace Dsh
