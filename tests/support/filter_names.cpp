/*
 * Asks filters for the names they carry in their graph, singly or for a whole graph.
 */
#include "support/filter_names.h"

std::wstring FilterName(IBaseFilter* filter) {
    if (!filter) return L"";
    FILTER_INFO info = {};
    if (FAILED(filter->QueryFilterInfo(&info))) return L"";
    // QueryFilterInfo adds a reference to the graph it reports; unreleased, it would keep the
    // graph alive.
    if (info.pGraph) info.pGraph->Release();
    return info.achName;
}

std::vector<std::wstring> FilterNamesOf(IFilterGraph* graph) {
    std::vector<std::wstring> names;
    CComPtr<IEnumFilters> e;
    if (!graph || FAILED(graph->EnumFilters(&e)) || !e) return names;
    // f must be emptied before Next writes to it again, or the previous filter's reference would
    // leak.
    for (CComPtr<IBaseFilter> f; e->Next(1, &f, nullptr) == S_OK; f.Release())
        names.push_back(FilterName(f));
    return names;
}
