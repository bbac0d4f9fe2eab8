// Pieces the Win32 backend's files share: the windows every part needs, code page 936
// conversion at the boundary, and functions bound by name on first call.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "text/text.h"

HINSTANCE appInstance();
// The hidden top-level tool window that owns windows without a taskbar button.
HWND ownerToolWindow();
HWND mainWindowHandle();
const wchar_t* mainWindowClassName();
// The message by which a second start asks the instance of the same program directory to show
// its main window.
UINT instanceShowMessage(const Text& directory);

// Code page 936 bytes to UTF-16 and back; every text shown goes through the -W functions.
std::wstring wideFromAnsi(const Text& text);
// flags go to WideCharToMultiByte (WC_NO_BEST_FIT_CHARS for paths).
Text ansiFromWide(const std::wstring& text, DWORD flags = 0);

// The program's folder as Windows reports it (UTF-16), remembered for the rest of the run; the
// result is its code page 936 text, which the core appends file names to.
Text rememberProgramFolder(const std::wstring& folder);
// A path from the core in UTF-16: one that begins with the program folder's text begins with
// the remembered folder itself, so folders with letters outside code page 936 work.
std::wstring widePath(const Text& path);

// Restricts the search for the libraries Windows loads on the program's behalf to the system
// directory (where the system offers it). Called first thing at process start.
void restrictLibrarySearch();
// The full path of a file of the system directory (GetSystemDirectoryA); empty on failure.
std::string systemDirectoryPath(const char* name);
// Loads a library by its full path in the system directory, never from the program's own.
HMODULE loadSystemLibrary(const char* name);

// The address of an entry point of a system library, looked up the first time and kept for the
// rest of the run; null when the library or entry point cannot be found.
FARPROC findProc(const char* library, const char* name);
// The same, for functions the program cannot do without: a library or entry point that cannot
// be found ends the program (exit code 1) after an error message.
FARPROC bindProc(const char* library, const char* name);

// System calls whose effect cannot be watched from outside (an echo that goes nowhere, the
// shell's open, the computer's sleep, the session lock). The Windows tests put recorders here;
// null entries call the system's own function.
struct SystemCallHooks {
  BOOL(WINAPI* createProcess)(LPCSTR application, LPSTR commandLine,
                              LPSECURITY_ATTRIBUTES processAttributes,
                              LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                              DWORD flags, LPVOID environment, LPCSTR directory,
                              LPSTARTUPINFOA startup, LPPROCESS_INFORMATION process) = nullptr;
  DWORD(WINAPI* icmpSendEcho)(HANDLE echo, ULONG destination, LPVOID requestData,
                              WORD requestSize, LPVOID options, LPVOID replyBuffer,
                              DWORD replySize, DWORD timeoutMs) = nullptr;
  BOOL(WINAPI* shellExecuteEx)(SHELLEXECUTEINFOA* info) = nullptr;
  BOOLEAN(WINAPI* setSuspendState)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN noWakeEvents) =
      nullptr;
  // What the tray icon tells the taskbar (its tooltip among it) cannot be read back from it.
  BOOL(WINAPI* shellNotifyIcon)(DWORD message, NOTIFYICONDATAW* data) = nullptr;
  // What kind of PC this is, and the displays' power (DefWindowProc's SC_MONITORPOWER).
  BOOLEAN(WINAPI* getPwrCapabilities)(SYSTEM_POWER_CAPABILITIES* capabilities) = nullptr;
  LRESULT(WINAPI* defWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) =
      nullptr;
  // Which session this is and which one the console shows.
  BOOL(WINAPI* processIdToSessionId)(DWORD processId, DWORD* sessionId) = nullptr;
  DWORD(WINAPI* wtsGetActiveConsoleSessionId)() = nullptr;
  BOOL(WINAPI* wtsRegisterSessionNotification)(HWND window, DWORD flags) = nullptr;
  // A window's suspend and resume notifications (Windows 8 and later; Wine's do nothing).
  void*(WINAPI* registerSuspendResumeNotification)(HANDLE recipient, DWORD flags) = nullptr;
  BOOL(WINAPI* unregisterSuspendResumeNotification)(void* registration) = nullptr;
  // The thread's DPI awareness (Windows 10 1607 and later; a DPI_AWARENESS_CONTEXT).
  HANDLE(WINAPI* setThreadDpiAwarenessContext)(HANDLE context) = nullptr;
  // The cover's raises to the top of the topmost windows (the cover's ticks count them).
  BOOL(WINAPI* setWindowPos)(HWND window, HWND after, int x, int y, int cx, int cy,
                             UINT flags) = nullptr;
  // The foreground: Wine never refuses it, so the tests refuse it here to reach the join.
  BOOL(WINAPI* setForegroundWindow)(HWND window) = nullptr;
  LRESULT(WINAPI* sendMessageTimeout)(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT flags, UINT timeoutMs, PDWORD_PTR result) = nullptr;
  // Messages let through the filter of a process that runs elevated.
  BOOL(WINAPI* changeWindowMessageFilterEx)(HWND window, UINT message, DWORD action,
                                            void* changeFilter) = nullptr;
};
SystemCallHooks& systemCallHooks();

template <typename Fn>
Fn boundProc(const char* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(bindProc(library, name)));
}
// A test's hook when one is set, else the system's function found by name (null when missing:
// for functions the program can do without).
template <typename Fn>
Fn hookOrProc(Fn hook, const char* library, const char* name) {
  return hook ? hook : reinterpret_cast<Fn>(reinterpret_cast<void*>(findProc(library, name)));
}
// A test's hook when one is set, else the system's function the program links to.
template <typename Fn>
Fn hookOr(Fn hook, Fn system) {
  return hook ? hook : system;
}

// ---- Pieces of single concerns, each in its own file ------------------------------------------

// dpi.cpp: switches the calling thread to per-monitor DPI awareness (V2 where the system takes
// it, else V1) for the scope's life and back after; does nothing before Windows 10 1607.
class PerMonitorDpiScope {
 public:
  PerMonitorDpiScope();
  ~PerMonitorDpiScope();
  PerMonitorDpiScope(const PerMonitorDpiScope&) = delete;
  PerMonitorDpiScope& operator=(const PerMonitorDpiScope&) = delete;

 private:
  HANDLE previous_ = nullptr;
};

// power.cpp: the window's suspend and resume notifications (WM_POWERBROADCAST), which a Modern
// Standby PC sends only to windows registered for them; nothing where the system lacks them.
void registerSuspendResumeNotifications(HWND window);
void unregisterSuspendResumeNotifications();

// session.cpp: session notifications (WM_WTSSESSION_CHANGE) for the window, of this session.
void registerSessionNotifications(HWND window);
void unregisterSessionNotifications(HWND window);

// responsiveness.cpp: Windows never replaces the program's windows by a "not responding" ghost
// (which anyone could move or close over the cover) while the user-interface thread waits.
void disableWindowGhosting();
// Lets the message reach the window also from processes of lower integrity, when this one runs
// elevated (explorer's TaskbarCreated, the tray's callback, a second start's show request).
void allowMessageFromLowerIntegrity(HWND window, UINT message);
