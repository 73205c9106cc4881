// The filter graph manager's IPersistStream: saving the graph's filters and connections and
// building them again (graphpersist.h holds the format).
#include "dshow/graphpersist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dshow/filtergraph.h"
#include "dshow/mediatype.h"
#include "mfc/cstring.h"

namespace {

// Turns the graph into one byte buffer and back. Save fills a Writer with the filters, then with
// connections that name filters by their index in that list. Load runs readAll, parse and
// makeFilter on local data, and only then takes the graph lock to add and connect. Reader's ok
// flag stays false after the first bad read, so parse can read several fields and test once.
const char kMagic[4] = {'O', 'V', 'G', 'R'};

// --- writing --------------------------------------------------------------------------------

struct Writer {
    std::vector<BYTE> out;
    void U32(uint32_t v) {
        // Shifting puts the lowest byte first on any host: 0x0102 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(v >> (8 * i)));
    }
    void Guid(const GUID& g) {
        U32(g.Data1);
        out.push_back(BYTE(g.Data2));
        out.push_back(BYTE(g.Data2 >> 8));
        out.push_back(BYTE(g.Data3));
        out.push_back(BYTE(g.Data3 >> 8));
        out.insert(out.end(), g.Data4, g.Data4 + 8);
    }
    void Bytes(const BYTE* p, size_t n) {
        U32(uint32_t(n));
        if (n) out.insert(out.end(), p, p + n);
    }
    void Text(const std::wstring& s) {
        std::string u = CStringW(s.c_str()).ToUtf8();
        Bytes(reinterpret_cast<const BYTE*>(u.data()), u.size());
    }
    void MediaType(const AM_MEDIA_TYPE& mt) {
        Guid(mt.majortype);
        Guid(mt.subtype);
        U32(mt.bFixedSizeSamples ? 1 : 0);
        U32(mt.bTemporalCompression ? 1 : 0);
        U32(mt.lSampleSize);
        Guid(mt.formattype);
        // A null format pointer is written as zero bytes whatever cbFormat says, so the count
        // matches what follows it.
        Bytes(mt.pbFormat, mt.pbFormat ? mt.cbFormat : 0);
    }
};

// --- reading, every step checked against what is left -----------------------------------------

struct Reader {
    const BYTE* p;
    size_t left;
    bool ok = true;

    bool Take(void* to, size_t n) {
        // Once a read fails, every later one fails too and consumes nothing. The return is an
        // assignment that yields false.
        if (!ok || n > left) return ok = false;
        if (n) std::memcpy(to, p, n);
        p += n;
        left -= n;
        return true;
    }
    uint32_t U32() {
        // Zeroed so that a failed read gives 0 instead of indeterminate bytes; the caller still
        // has to look at ok.
        BYTE b[4] = {};
        Take(b, 4);
        // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not
        // fit a signed int.
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    GUID Guid() {
        BYTE b[16] = {};
        Take(b, 16);
        GUID g;
        g.Data1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        g.Data2 = uint16_t(b[4] | b[5] << 8);
        g.Data3 = uint16_t(b[6] | b[7] << 8);
        std::memcpy(g.Data4, b + 8, 8);
        return g;
    }
    std::vector<BYTE> Bytes(uint32_t limit) {
        uint32_t n = U32();
        // The count is checked before anything is allocated, so a damaged count cannot ask for
        // gigabytes: 500 with 20 bytes left fails here.
        if (!ok || n > limit || n > left) {
            ok = false;
            return {};
        }
        std::vector<BYTE> v(p, p + n);
        p += n;
        left -= n;
        return v;
    }
    std::wstring Text() {
        std::vector<BYTE> b = Bytes(kGraphMaxText);
        std::string u(b.begin(), b.end());
        // Names and pin identifiers are later passed on as C strings, where an embedded zero would
        // silently cut them short.
        if (u.find('\0') != std::string::npos) ok = false;
        return CStringW::FromUtf8(u).GetString();
    }
    bool MediaType(CMediaType* mt) {
        mt->majortype = Guid();
        mt->subtype = Guid();
        mt->bFixedSizeSamples = U32() ? TRUE : FALSE;
        mt->bTemporalCompression = U32() ? TRUE : FALSE;
        mt->lSampleSize = U32();
        mt->formattype = Guid();
        std::vector<BYTE> format = Bytes(kGraphMaxFormat);
        // Covers all the reads above. On failure the fields of mt may be partly overwritten, so
        // the caller has to discard it.
        if (!ok) return false;
        mt->ResetFormatBuffer();
        if (!format.empty() && !mt->SetFormat(format.data(), ULONG(format.size()))) return ok = false;
        return true;
    }
};

struct SavedFilter {
    CLSID clsid;
    std::wstring name;
    std::vector<BYTE> data;
    CComPtr<IBaseFilter> filter; // made when every entry has been read
};
struct SavedConnection {
    // Positions in the saved filter list; parse makes sure both are in range.
    uint32_t up, down;
    std::wstring upPin, downPin;
    CMediaType mt;
};

std::wstring pinId(IPin* pin) {
    LPWSTR id = nullptr;
    if (FAILED(pin->QueryId(&id)) || !id) return L"";
    std::wstring s = id;
    // QueryId hands over a string allocated with the COM task allocator, so it is copied and then
    // freed here.
    CoTaskMemFree(id);
    return s;
}

// The bytes a filter saves through its own IPersistStream (none when it has none).
HRESULT filterData(IBaseFilter* f, BOOL clearDirty, std::vector<BYTE>* data) {
    data->clear();
    CComPtr<IPersistStream> persist;
    // A filter that cannot persist itself is no error: its data stays empty, and makeFilter then
    // loads nothing.
    if (FAILED(f->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist)
        return S_OK;
    CComPtr<IStream> mem;
    // The data goes to a memory stream first because its length must be written ahead of it. TRUE
    // frees the memory with the stream's last reference.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &mem);
    if (FAILED(hr)) return hr;
    hr = persist->Save(mem, clearDirty);
    if (FAILED(hr)) return hr;
    STATSTG st = {};
    hr = mem->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    // The same limit parse applies, so an oversized filter is refused while saving and not when
    // the graph is loaded.
    if (st.cbSize.QuadPart > kGraphMaxFilterData) return VFW_E_NOT_ALLOWED_TO_SAVE;
    data->resize(size_t(st.cbSize.QuadPart));
    LARGE_INTEGER zero = {};
    // Save leaves the position at the end of the data; without the rewind the read would return
    // nothing.
    mem->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    hr = data->empty() ? S_OK : mem->Read(data->data(), ULONG(data->size()), &got);
    return SUCCEEDED(hr) && got == data->size() ? S_OK : E_FAIL;
}

// The whole of a stream from its current position, at most kGraphMaxStream bytes.
HRESULT readAll(IStream* stm, std::vector<BYTE>* bytes) {
    BYTE chunk[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stm->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr)) return hr;
        // Only a read of zero bytes ends the loop; a short read just leads to another.
        if (got == 0) return S_OK;
        if (bytes->size() + got > kGraphMaxStream) return VFW_E_INVALID_FILE_FORMAT;
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
}

HRESULT parse(const std::vector<BYTE>& bytes, std::vector<SavedFilter>* filters,
              std::vector<SavedConnection>* connections) {
    Reader r{bytes.data(), bytes.size()};
    char magic[4] = {};
    if (!r.Take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return VFW_E_INVALID_FILE_FORMAT;
    uint32_t version = r.U32();
    // Tested ahead of the version so that a stream cut off here is reported as damaged, not as
    // another version.
    if (!r.ok) return VFW_E_INVALID_FILE_FORMAT;
    if (version != kGraphFormatVersion) return VFW_E_INVALID_FILE_VERSION;
    uint32_t nFilters = r.U32();
    if (!r.ok || nFilters > kGraphMaxFilters) return VFW_E_INVALID_FILE_FORMAT;
    for (uint32_t i = 0; i < nFilters && r.ok; ++i) {
        SavedFilter f;
        f.clsid = r.Guid();
        f.name = r.Text();
        f.data = r.Bytes(kGraphMaxFilterData);
        if (f.name.size() >= MAX_FILTER_NAME) r.ok = false;
        filters->push_back(std::move(f));
    }
    uint32_t nConnections = r.U32();
    if (!r.ok || nConnections > kGraphMaxConnections) return VFW_E_INVALID_FILE_FORMAT;
    for (uint32_t i = 0; i < nConnections && r.ok; ++i) {
        SavedConnection c;
        c.up = r.U32();
        c.upPin = r.Text();
        c.down = r.U32();
        c.downPin = r.Text();
        r.MediaType(&c.mt);
        // Load indexes its filter list with these values without checking them again.
        if (c.up >= nFilters || c.down >= nFilters) r.ok = false;
        connections->push_back(std::move(c));
    }
    // Leftover bytes count as damage too, so a stream must be consumed exactly.
    if (!r.ok || r.left != 0) return VFW_E_INVALID_FILE_FORMAT;
    return S_OK;
}

// A new filter of the saved class with its saved settings.
HRESULT makeFilter(SavedFilter* f) {
    HRESULT hr = CoCreateInstance(f->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&f->filter));
    if (FAILED(hr)) return hr;
    if (!f->filter) return E_NOINTERFACE;
    // Without saved data the new filter keeps the settings it was created with.
    if (f->data.empty()) return S_OK;
    CComPtr<IPersistStream> persist;
    // Bytes were saved for this filter but it has no way to take them, so the stream is refused
    // and the settings are not silently lost.
    if (FAILED(f->filter->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist)
        return VFW_E_INVALID_FILE_FORMAT;
    CComPtr<IStream> mem;
    hr = CreateStreamOnHGlobal(nullptr, TRUE, &mem);
    if (FAILED(hr)) return hr;
    hr = mem->Write(f->data.data(), ULONG(f->data.size()), nullptr);
    if (FAILED(hr)) return hr;
    LARGE_INTEGER zero = {};
    mem->Seek(zero, STREAM_SEEK_SET, nullptr);
    return persist->Load(mem);
}

} // namespace

HRESULT FilterGraph::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_FilterGraph;
    return S_OK;
}

HRESULT FilterGraph::IsDirty() {
    CAutoLock lock(&m_csGraph);
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT FilterGraph::GetSizeMax(ULARGE_INTEGER* pcbSize) {
    if (!pcbSize) return E_POINTER;
    pcbSize->QuadPart = kGraphMaxStream;
    return S_OK;
}

HRESULT FilterGraph::Save(IStream* pStm, BOOL fClearDirty) {
    if (!pStm) return E_POINTER;
    CAutoLock lock(&m_csGraph);
    Writer w;
    w.out.insert(w.out.end(), kMagic, kMagic + 4);
    w.U32(kGraphFormatVersion);
    w.U32(uint32_t(m_filters.size()));
    for (const Entry& e : m_filters) {
        CLSID clsid;
        HRESULT hr = e.filter->GetClassID(&clsid);
        if (FAILED(hr)) return hr;
        std::vector<BYTE> data;
        hr = filterData(e.filter, fClearDirty, &data);
        if (FAILED(hr)) return hr;
        w.Guid(clsid);
        w.Text(e.name);
        w.Bytes(data.data(), data.size());
    }

    // Upstream filters first, each filter's inputs in pin order: a transform's input is joined
    // before its output, and a multiplexer's inputs in the order that makes its next pin appear.
    std::vector<IBaseFilter*> order = DownstreamFirst();
    std::reverse(order.begin(), order.end());
    // Indexes follow m_filters, the order in which the entries were just written; the lock held
    // throughout keeps the two in step. A filter not found gets the index one past the end, which
    // parse refuses.
    auto indexOf = [this](IBaseFilter* f) {
        for (size_t i = 0; i < m_filters.size(); ++i)
            if (m_filters[i].filter == f) return uint32_t(i);
        return uint32_t(m_filters.size());
    };
    // The connections are collected apart because their count precedes them and is known only
    // after the walk.
    Writer links;
    uint32_t nLinks = 0;
    for (IBaseFilter* f : order) {
        CComPtr<IEnumPins> pins;
        if (FAILED(f->EnumPins(&pins)) || !pins) continue;
        // The Release in the loop header also runs on continue; without it Next would overwrite a
        // pointer that still holds a reference.
        for (CComPtr<IPin> in; pins->Next(1, &in, nullptr) == S_OK && in; in.Release()) {
            PIN_DIRECTION dir;
            CComPtr<IPin> out;
            // Looking at input pins alone records each connection once, though both of its ends
            // are in the graph.
            if (FAILED(in->QueryDirection(&dir)) || dir != PINDIR_INPUT || FAILED(in->ConnectedTo(&out)) ||
                !out)
                continue;
            IBaseFilter* up = OwnerInGraph(out);
            if (!up) continue;
            AM_MEDIA_TYPE mt = {};
            HRESULT hr = in->ConnectionMediaType(&mt);
            if (FAILED(hr)) return hr;
            links.U32(indexOf(up));
            links.Text(pinId(out));
            links.U32(indexOf(f));
            links.Text(pinId(in));
            links.MediaType(mt);
            // ConnectionMediaType fills mt with a format block that belongs to the caller, so it
            // is freed on each pass.
            FreeMediaType(mt);
            ++nLinks;
        }
    }
    w.U32(nLinks);
    w.out.insert(w.out.end(), links.out.begin(), links.out.end());

    // One write: a stream that takes only part of the graph reports the failure.
    ULONG written = 0;
    HRESULT hr = pStm->Write(w.out.data(), ULONG(w.out.size()), &written);
    if (FAILED(hr)) return hr;
    if (written != w.out.size()) return STG_E_MEDIUMFULL;
    // Reached only after the stream took every byte; a failed save leaves the graph marked as
    // changed.
    if (fClearDirty) m_bDirty = false;
    return S_OK;
}

HRESULT FilterGraph::Load(IStream* pStm) {
    if (!pStm) return E_POINTER;
    std::vector<BYTE> bytes;
    HRESULT hr = readAll(pStm, &bytes);
    if (FAILED(hr)) return hr;
    std::vector<SavedFilter> filters;
    std::vector<SavedConnection> connections;
    hr = parse(bytes, &filters, &connections);
    if (FAILED(hr)) return hr;
    for (SavedFilter& f : filters) {
        hr = makeFilter(&f);
        if (FAILED(hr)) return hr;
    }

    CAutoLock lock(&m_csGraph);
    // Checked under the lock, which is then held to the end, so the graph cannot be started
    // halfway through the rebuild.
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    const bool wasDirty = m_bDirty;
    std::vector<IBaseFilter*> added;
    // Takes back the filters added so far, last one first, then restores the dirty flag, whatever
    // adding and removing did to it. A filter whose AddFilter failed is not in the list.
    auto undo = [&](HRESULT failure) {
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            RemoveFilter(*it);
        m_bDirty = wasDirty;
        return failure;
    };
    for (SavedFilter& f : filters) {
        hr = AddFilter(f.filter, f.name.c_str());
        if (FAILED(hr)) return undo(hr);
        added.push_back(f.filter);
    }
    for (SavedConnection& c : connections) {
        CComPtr<IPin> out, in;
        // Pins are looked up just before each connection, not all in advance, because a
        // multiplexer's next pin may exist only once the previous one is connected.
        if (FAILED(filters[c.up].filter->FindPin(c.upPin.c_str(), &out)) || !out ||
            FAILED(filters[c.down].filter->FindPin(c.downPin.c_str(), &in)) || !in)
            return undo(VFW_E_NOT_FOUND);
        // Direct, so no converter is inserted: the saved list already names every filter between
        // the two ends.
        hr = ConnectDirect(out, in, &c.mt);
        if (FAILED(hr)) return undo(hr);
    }
    m_bDirty = false;
    return S_OK;
}
