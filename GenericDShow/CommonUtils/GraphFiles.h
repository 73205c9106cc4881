// Graph files: a filter graph saved into a compound file, in the stream "ActiveMovieGraph", and
// loaded back. The stream holds what the filter graph manager writes through its IPersistStream
// (the platform's own format: each filter by class identifier and name with its own settings,
// each connection with its media type). None of them logs or throws.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "dshow/dshow.h"

namespace Dsh {

// Writes the graph to a new compound file at wszPath, replacing a file that is there once the
// new one is complete; the graph's changed state is cleared. A failing save leaves the file as
// it was. Returns the first failure, else the commit's HRESULT.
DSHOWUTIL_API HRESULT SaveGraphToFile(IGraphBuilder* pGraph, LPCWSTR wszPath);

// Adds the filters and connections of a graph file to the graph. E_FAIL for a file that is not a
// compound file; the first failure of the storage, the stream or the graph's load, which leaves
// the graph as it was when the stream is damaged or cannot be built again.
DSHOWUTIL_API HRESULT LoadGraphFromFile(IGraphBuilder* pGraph, LPCWSTR wszPath);

} // namespace Dsh
