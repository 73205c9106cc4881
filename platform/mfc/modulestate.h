// MFC's module state switch: an export of an MFC library makes its own module's state current
// for the rest of the call (AFX_MANAGE_STATE(AfxGetStaticModuleState())), and the caller's comes
// back when the call returns. This process has one MFC module, so the state carries nothing but
// which one is current on the calling thread.
#pragma once

struct AFX_MODULE_STATE {
    const char* name;
};

// The library's own module state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The calling thread's current module state (NULL before any switch).
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE2 {
  public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

  private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 afxManagedState_(state)
