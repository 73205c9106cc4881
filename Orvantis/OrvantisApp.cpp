/*
 * Runs the base class's start-up, then returns TRUE whatever it gave.
 */
#include "Orvantis/OrvantisApp.h"

BOOL COrvantisApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}
