// The library's static objects, all in this one file so that the language fixes their order:
// they are built top to bottom when the library loads and torn down bottom to top when it
// unloads. The log holder comes after the module states and the application object, so the log
// is there before InitInstance and is released only after the application's exit processing.
#include "Filters/GifFixedPalette.h"
#include "Orvantis/LogHolder.h"
#include "Orvantis/OrvantisApp.h"
#include "mfc/winapp.h"

namespace {
AfxModuleState g_moduleState;
CAtlBaseModule g_atlBaseModule;
} // namespace

COrvantisApp theApp;

namespace {
CAtlWinModule g_atlWinModule;
CLogHolder g_logHolder("Orvantis", 0, 0, 0);
// The copy of the GIF palette that every GIF frame carries.
GifPaletteTable g_gifPaletteTable;
// Last: the framework's start-up of the library, InitInstance at load and ExitInstance first
// at unload.
AfxDllFramework g_framework;
} // namespace
