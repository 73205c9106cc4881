/*
 * Keeps one current state pointer per thread and swaps it for an object's lifetime, so nested
 * switches unwind in reverse order.
 */
#include "mfc/modulestate.h"

namespace {
AFX_MODULE_STATE g_staticState{"static"};
thread_local AFX_MODULE_STATE* t_current = nullptr;
} // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    return &g_staticState;
}
AFX_MODULE_STATE* AfxGetModuleState() {
    return t_current;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(t_current) {
    t_current = state;
}
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
    t_current = m_previous;
}
