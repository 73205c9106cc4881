// The names filters go by in a graph, for tests that check what a graph holds.
#pragma once
#include <string>
#include <vector>

#include "dshow/dshow.h"

// The filter's name in its graph; empty for no filter.
std::wstring FilterName(IBaseFilter* filter);
// The names of the graph's filters in enumeration order.
std::vector<std::wstring> FilterNamesOf(IFilterGraph* graph);
