/*
 * Turns profile text into a WmProfileDescription by way of a libxml2 tree. ParseWmProfile reads
 * the tree and calls ParseStream for each streamconfig, which hands over to ParseAudio or
 * ParseVideo according to the major type. Beneath them, Child and Attr find nodes, and Number and
 * Field check and store values. A failing step writes its reason to *why and returns false, and
 * the callers pass that up at once, so the first problem found is the one reported.
 */
#include "wmf/wmprofiledata.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <strings.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "dshow/uuids.h"
#include "mfc/cstring.h"

namespace {

// Owns the tree. The node pointers and the strings Attr returns point into it, so they must not be
// kept beyond its life.
struct XmlDoc {
    xmlDocPtr doc = nullptr;
    ~XmlDoc() {
        if (doc) xmlFreeDoc(doc);
    }
};

bool Named(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && strcasecmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Looks at direct children only. A null parent gives null, so lookups can be chained without a
// test between them.
const xmlNode* Child(const xmlNode* n, const char* name) {
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (Named(c, name)) return c;
    return nullptr;
}

// The attribute's value, or nullptr when the element has none of that name.
const char* Attr(const xmlNode* n, const char* name) {
    // A missing element counts as one without attributes, which lets ParseVideo read the optional
    // videomediaprops without checking for it.
    if (!n) return nullptr;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (strcasecmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
        const xmlNode* text = a->children;
        // An attribute written as name="" has no text node; it yields an empty string, to tell it
        // from an absent one.
        return text && text->content ? reinterpret_cast<const char*>(text->content) : "";
    }
    return nullptr;
}

std::wstring WideAttr(const xmlNode* n, const char* name) {
    const char* v = Attr(n, name);
    return v ? CStringW::FromUtf8(v).str() : std::wstring();
}

// A whole decimal or 0x-hexadecimal number within [lo, hi]; absent values keep *out.
bool Number(const xmlNode* n, const char* name, int64_t lo, int64_t hi, int64_t* out, bool required,
            std::string* why) {
    const char* v = Attr(n, name);
    if (!v) {
        if (required) *why = std::string("missing ") + name;
        return !required;
    }
    while (*v == ' ')
        ++v;
    const bool hex = v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    errno = 0;
    char* end = nullptr;
    // The base is given outright, so a leading zero does not mean octal: "010" is ten.
    long long x = std::strtoll(hex ? v + 2 : v, &end, hex ? 16 : 10);
    while (end && *end == ' ')
        ++end;
    // errno catches values too large for strtoll, and *end catches trailing characters: "64000 "
    // passes, "64k" does not. The last test refuses "0x" with no digits after it.
    if (errno || end == v || !end || *end || x < lo || x > hi || (hex && end == v + 2)) {
        *why = std::string("bad ") + name + " \"" + Attr(n, name) + "\"";
        return false;
    }
    *out = x;
    return true;
}

template <class T>
bool Field(const xmlNode* n, const char* name, int64_t lo, int64_t hi, T* out, bool required,
           std::string* why) {
    // Starts from the field's present value, so an absent optional attribute leaves the default or
    // an earlier fallback in place. The caller's range has to fit T, because the cast back does
    // not check.
    int64_t v = int64_t(*out);
    if (!Number(n, name, lo, hi, &v, required, why)) return false;
    *out = T(v);
    return true;
}

// Keeps the first error the XML reader reports on this thread while it lives (the reader's error
// handlers are the thread's).
struct FirstXmlError {
    FirstXmlError() : m_oldHandler(xmlStructuredError), m_oldContext(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(this, &FirstXmlError::Keep);
    }
    // Puts back the handler found at construction, so instances must end in the reverse order of
    // their creation, as locals do.
    ~FirstXmlError() {
        xmlSetStructuredErrorFunc(m_oldContext, m_oldHandler);
        if (seen) xmlResetError(&error);
    }
    static void Keep(void* self, xmlErrorPtr e) {
        auto* first = static_cast<FirstXmlError*>(self);
        // Warnings are passed over, and once an error is kept the later ones are ignored.
        if (first->seen || !e || e->level < XML_ERR_ERROR) return;
        // A deep copy, since the reader owns the record it passes in; the destructor frees the
        // copied strings.
        first->seen = xmlCopyError(e, &first->error) == 0;
    }
    bool seen = false;
    xmlError error{};

  private:
    xmlStructuredErrorFunc m_oldHandler;
    void* m_oldContext;
};

// Where the XML reader stopped and why: "not well-formed XML at line 3: Opening and ending tag
// mismatch: streamconfig line 2 and profile".
std::string XmlErrorText(const xmlError* e) {
    std::string text = "not well-formed XML";
    if (!e) return text;
    if (e->line > 0) text += " at line " + std::to_string(e->line);
    // For parser errors, libxml2 puts the column in int2.
    if (e->int2 > 0) text += ", column " + std::to_string(e->int2);
    std::string message = e->message ? e->message : "";
    // The reader's messages end in a line break, which would split the reason.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (!message.empty()) text += ": " + message;
    return text;
}

bool ParseGuid(const char* text, GUID* guid) {
    // Null text, from a missing attribute, fails just like a malformed GUID.
    return text && GuidFromString(CStringW::FromUtf8(text).str().c_str(), guid);
}

// A FOURCC given as four characters ("WMV2") or as its number.
bool Compression(const xmlNode* bih, uint32_t* fourcc, std::string* why) {
    const char* v = Attr(bih, "bicompression");
    // Absent is no error: *fourcc keeps the value ParseVideo took from the subtype.
    if (!v) return true;
    // "WMV2" becomes 0x32564D57, first character lowest. Four characters that start with a digit
    // are read as a number, so "1234" is 1234.
    if (std::strlen(v) == 4 && !(v[0] >= '0' && v[0] <= '9')) {
        *fourcc = uint32_t(uint8_t(v[0])) | uint32_t(uint8_t(v[1])) << 8 | uint32_t(uint8_t(v[2])) << 16 |
                  uint32_t(uint8_t(v[3])) << 24;
        return true;
    }
    return Field(bih, "bicompression", 0, 0xFFFFFFFFLL, fourcc, true, why);
}

bool ParseAudio(const xmlNode* mt, WmStreamDescription* s, std::string* why) {
    const xmlNode* wfx = Child(mt, "waveformatex");
    if (!wfx) {
        *why = "audio stream without waveformatex";
        return false;
    }
    // The chain stops at the first bad attribute, so *why names that one. The first three are
    // required; the others stay 0 when absent.
    return Field(wfx, "wFormatTag", 0, 0xFFFF, &s->formatTag, true, why) &&
           Field(wfx, "nChannels", 1, 8, &s->channels, true, why) &&
           Field(wfx, "nSamplesPerSec", 1, 384000, &s->samplesPerSec, true, why) &&
           Field(wfx, "nAvgBytesPerSec", 0, 0xFFFFFFFFLL, &s->avgBytesPerSec, false, why) &&
           Field(wfx, "nBlockAlign", 0, 0xFFFF, &s->blockAlign, false, why) &&
           Field(wfx, "wBitsPerSample", 0, 0xFFFF, &s->bitsPerSample, false, why);
}

bool ParseVideo(const xmlNode* config, const xmlNode* mt, WmStreamDescription* s, std::string* why) {
    const xmlNode* vih = Child(mt, "videoinfoheader");
    const xmlNode* bih = Child(vih, "bitmapinfoheader");
    if (!vih || !bih) {
        *why = "video stream without videoinfoheader and bitmapinfoheader";
        return false;
    }
    // The fallback when bicompression is absent: a subtype beginning 32564D57 carries the FOURCC
    // WMV2 in its first field.
    s->compression = s->subtype.Data1;
    // A negative height is accepted and kept with its sign. The upper limit for the frame time is
    // one hour in 100-ns units.
    if (!Field(bih, "biwidth", 1, 16384, &s->width, true, why) ||
        !Field(bih, "biheight", -16384, 16384, &s->height, true, why) ||
        !Compression(bih, &s->compression, why) ||
        !Field(vih, "avgtimeperframe", 0, INT64_C(10000000) * 3600, &s->avgTimePerFrame, false, why))
        return false;
    // The allowed range runs from negative to positive and so includes 0, which must be refused
    // separately.
    if (s->height == 0) {
        *why = "bad biheight \"0\"";
        return false;
    }
    // Consulted only when streamconfig gave no rate or 0. An absent dwbitrate passes here and is
    // left to ParseStream's final check, but an explicit 0 is an error.
    if (s->bitrate == 0 && !Field(vih, "dwbitrate", 1, 0xFFFFFFFFLL, &s->bitrate, false, why)) return false;
    const xmlNode* props = Child(config, "videomediaprops");
    return Field(props, "maxkeyframespacing", 0, INT64_C(10000000) * 3600, &s->maxKeyFrameSpacing, false,
                 why) &&
           Field(props, "quality", 0, 100, &s->quality, false, why);
}

bool ParseStream(const xmlNode* config, WmStreamDescription* s, std::string* why) {
    if (!ParseGuid(Attr(config, "majortype"), &s->majortype)) {
        *why = "stream without a major type";
        return false;
    }
    if (s->majortype != MEDIATYPE_Audio && s->majortype != MEDIATYPE_Video) {
        *why = "stream of a major type other than audio or video";
        return false;
    }
    s->video = s->majortype == MEDIATYPE_Video;
    // A bufferwindow of -1 is allowed and lands in the unsigned field as 0xFFFFFFFF.
    if (!Field(config, "streamnumber", 1, 127, &s->number, true, why) ||
        !Field(config, "bitrate", 0, 0xFFFFFFFFLL, &s->bitrate, false, why) ||
        !Field(config, "bufferwindow", -1, 0xFFFFFFFFLL, &s->bufferWindow, false, why))
        return false;
    s->name = WideAttr(config, "streamname");
    s->connectionName = WideAttr(config, "inputname");
    const xmlNode* mt = Child(config, "wmmediatype");
    if (!mt) {
        *why = "stream without wmmediatype";
        return false;
    }
    // Must come before ParseVideo, which takes its default compression from the subtype.
    if (!ParseGuid(Attr(mt, "subtype"), &s->subtype)) {
        *why = "stream without a subtype";
        return false;
    }
    if (!(s->video ? ParseVideo(config, mt, s, why) : ParseAudio(mt, s, why))) return false;
    // Audio without a rate derives it from the bytes per second: 8000 gives 64000 bits.
    if (s->bitrate == 0 && !s->video) s->bitrate = s->avgBytesPerSec * 8;
    if (s->bitrate == 0) {
        *why = "stream without a bit rate";
        return false;
    }
    return true;
}

} // namespace

bool ParseWmProfile(const std::string& utf8, WmProfileDescription* profile, std::string* why) {
    static std::once_flag once;
    // libxml2's global set-up runs once, even when several threads parse their first profile
    // together.
    std::call_once(once, [] { xmlInitParser(); });
    std::string scratch;
    if (!why) why = &scratch;
    *profile = {};
    std::string text = utf8;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    // The reader takes the length as an int.
    if (text.size() > size_t(INT32_MAX)) {
        *why = "profile text too long";
        return false;
    }
    // Declared outside the block, so the tree remains after the parser context is freed.
    XmlDoc xml;
    {
        // A context of its own, so that the reader's error, with its line, is this text's.
        std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(),
                                                                           xmlFreeParserCtxt);
        if (!context) throw std::bad_alloc();
        // The first error is where the reader stopped; it goes on to report what follows from it.
        FirstXmlError first;
        // The encoding named here takes precedence over one declared in the text, which may no
        // longer hold once a caller has converted the text to UTF-8. XML_PARSE_NONET keeps the
        // reader off the network.
        xml.doc = xmlCtxtReadMemory(context.get(), text.data(), int(text.size()), "profile.prx", "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // The reason is built inside the block, because the fallback error belongs to the context.
        if (!xml.doc) {
            *why = XmlErrorText(first.seen ? &first.error : xmlCtxtGetLastError(context.get()));
            return false;
        }
    }
    const xmlNode* root = xmlDocGetRootElement(xml.doc);
    if (!root || !Named(root, "profile")) {
        *why = "no <profile> root element";
        return false;
    }
    if (!Field(root, "version", 0, 0xFFFFFFFFLL, &profile->version, false, why)) return false;
    profile->name = WideAttr(root, "name");
    profile->description = WideAttr(root, "description");
    std::set<uint16_t> numbers;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!Named(c, "streamconfig")) continue;
        WmStreamDescription s;
        // Streams read before the failure stay in *profile, so its content counts only when true
        // is returned.
        if (!ParseStream(c, &s, why)) return false;
        // insert reports false in second when the number is already in the set.
        if (!numbers.insert(s.number).second) {
            *why = "stream number used twice";
            return false;
        }
        profile->streams.push_back(std::move(s));
    }
    if (profile->streams.empty()) {
        *why = "profile without streams";
        return false;
    }
    return true;
}
