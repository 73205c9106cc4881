// The WMV export: the system WM ASF Writer, configured from a profile file of the user's profile
// folder, takes the host's video through the wait filter and the host's sound or, without it,
// the silence source's, which ends when the video ends.
#pragma once
#include "Orvantis/ExportObject.h"

class COrvant_WMV : public COrvantExport {
  public:
    // The factory stores the settings after construction.
    COrvant_WMV() : COrvantExport(nullptr) {}
    HRESULT RenderPins(IGraphBuilder* pGraphBuilder, IPin* pVideoPin, IPin* pAudioPin) override;

    // The profile folder under the shell folder (CSIDL_APPDATA or CSIDL_COMMON_APPDATA), with its
    // separator at the end; its two levels are made when bCreate is set. Empty when the shell
    // folder cannot be had or a level is neither there nor made.
    static CStringW GetProfileFolder(bool bCreate, int nFolder);
    // True when the path is a folder or has just been made one (one level only).
    static bool EnsureDirectory(const CStringW& strPath);
};
