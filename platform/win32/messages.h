// Win32 message queues: one queue per thread, posted thread messages, message-only windows with
// a window procedure, and waits for handles and messages together.
//
// A thread has a queue from its first call of PeekMessageW, GetMessageW, MsgWaitForMultipleObjects
// or CreateMessageWindowW (as on Windows, a thread that wants posted messages peeks once first);
// the queue goes when the thread ends. There is no painting and no input: WM_PAINT is an
// ordinary posted message here.
#pragma once
#include "win32/wintypes.h"

#define WM_NULL 0x0000u
#define WM_PAINT 0x000Fu
#define WM_QUIT 0x0012u
#define WM_TIMER 0x0113u
#define WM_USER 0x0400u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

#define QS_ALLINPUT 0x04FFu
#define QS_ALLEVENTS 0x04BFu

#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_INVALID_WINDOW_HANDLE 1400L

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef LRESULT(WINAPI* WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A message-only window of the calling thread whose messages go to proc. NULL without a proc.
HWND CreateMessageWindowW(WNDPROC proc);
BOOL DestroyWindow(HWND hwnd);

// Appends a message to the queue of the window's thread (PostMessageW) or of a thread
// (PostThreadMessageW; FALSE with ERROR_INVALID_THREAD_ID when that thread has no queue).
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// The oldest message of the calling thread's queue that is for hwnd (NULL: any) and within
// [min, max] (0, 0: any). PeekMessageW returns at once (TRUE when one was there; PM_REMOVE takes
// it out); GetMessageW waits for one and returns 0 for WM_QUIT, else TRUE.
BOOL PeekMessageW(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL GetMessageW(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Nothing to translate without a keyboard: FALSE.
BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window procedure of the message's window; 0 for a thread message or a window that
// is gone.
LRESULT DispatchMessageW(const MSG* lpMsg);

// Waits until one of the handles is signalled (WAIT_OBJECT_0 + its index; an auto-reset event
// is taken) or the calling thread's queue holds a message (WAIT_OBJECT_0 + nCount), for at most
// dwMilliseconds. WAIT_TIMEOUT, or WAIT_FAILED for a handle that is not open. Only the
// any-of-them form: bWaitAll must be FALSE (else WAIT_FAILED). The wake mask is not looked at:
// every message counts.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);

// For the platform's events: a handle may have been signalled, so waiting threads look again.
void WakeMessageWaiters();
