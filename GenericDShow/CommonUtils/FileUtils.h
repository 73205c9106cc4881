// File-system utilities: a unique temporary name, whether a media file has sound, and the
// removal of a whole folder tree.
#pragma once
#include "GenericDShow/CommonUtils/DshowUtilApi.h"
#include "mfc/cstring.h"

namespace Dsh {

// The user's temporary folder (with its trailing separator) and the 36-character text of a new
// GUID, no extension; empty when the temporary folder cannot be read or passes 259 characters.
DSHOWUTIL_API CStringW GetUniqueTempPath();

// true when the file is an AVI file with at least one audio stream.
DSHOWUTIL_API bool HasAudioStream(CStringW path);

// Deletes the folder with everything in it. A symbolic link inside is removed as a link: what it
// points to, in the tree or outside it, is never touched; a folder that is itself a link is
// removed as a link too. Nothing is reported: what cannot be deleted stays, and so do the
// folders that hold it.
DSHOWUTIL_API void DeleteFolderTree(const CStringW& folder);

} // namespace Dsh
