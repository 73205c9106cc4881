// The stream the filter graph manager saves through IPersistStream and loads back: the
// platform's own graph format (Windows graph tools do not read it). Integers are unsigned 32-bit
// little-endian; a GUID is its 16 bytes as Windows lays them out (Data1, Data2 and Data3
// little-endian, then Data4); a text is a 32-bit byte count and that many bytes of UTF-8.
//
//   "OVGR"                       4 bytes
//   version                      1
//   filter count                 at most kGraphMaxFilters
//   per filter, in the graph's order:
//     class identifier           GUID; the filter is created again with CoCreateInstance
//     name                       text (at most MAX_FILTER_NAME - 1 characters)
//     data                       32-bit byte count and the bytes the filter saved through its
//                                own IPersistStream (0 bytes when it has none)
//   connection count             at most kGraphMaxConnections
//   per connection, upstream connections first:
//     upstream filter index      into the filter list above
//     upstream pin identifier    text (IPin::QueryId; found again with IBaseFilter::FindPin)
//     downstream filter index
//     downstream pin identifier  text
//     media type                 major type, subtype (GUIDs), fixed-size flag, temporal
//                                compression flag, sample size, format type (GUID), format
//                                byte count (at most kGraphMaxFormat) and the format bytes
//
// Load reads the whole stream, checks it, creates every filter and loads its data before it adds
// anything to the graph, then adds the filters and connects each connection directly with its
// media type. A stream that is damaged or names a class that is not registered, a connection
// that cannot be made again, or a graph that is not stopped leaves the graph as it was: nothing
// is added, and filters added before a failing connection are removed again. Failures:
// VFW_E_INVALID_FILE_FORMAT (damaged, truncated, trailing bytes, an index past the filter list),
// VFW_E_INVALID_FILE_VERSION, the class registry's REGDB_E_CLASSNOTREG, the connection's HRESULT,
// VFW_E_NOT_STOPPED.
#pragma once
#include <cstdint>

constexpr uint32_t kGraphFormatVersion = 1;
constexpr uint32_t kGraphMaxFilters = 1024;
constexpr uint32_t kGraphMaxConnections = 4096;
constexpr uint32_t kGraphMaxText = 1024;           // bytes of a name or pin identifier
constexpr uint32_t kGraphMaxFilterData = 1u << 20; // bytes of one filter's own data
constexpr uint32_t kGraphMaxFormat = 1u << 20;     // bytes of one format block
constexpr uint32_t kGraphMaxStream = 64u << 20;    // bytes of the whole stream
