// The live checks, each run only when the user asks for it: the program's real cover for 3 s
// with its windows read back against the monitors; the program's session lock with the lock
// and unlock notifications that arrive; and "睡眠" as the program takes it, with the resume
// notifications that arrive and the time the phone takes to answer again.
#include "platform/win32/check/check_win32.h"

#include "monitor/desk.h"
#include "monitor/probe.h"
#include "platform/win32/lock_window.h"

namespace {

constexpr UINT kCoverMs = 3000;
// A lock that is not reported within this time did not happen (or is not reported at all).
constexpr DWORD kLockReportMs = 5000;
constexpr DWORD kUnlockWaitMs = 10 * 60 * 1000;
// How long after the wake resume notifications are still awaited, and the phone at most.
constexpr DWORD kResumeListenMs = 5000;
constexpr DWORD kPhoneWaitMs = 120 * 1000;
constexpr DWORD kProbeIntervalMs = 1000;

constexpr wchar_t kEventWindowClass[] = L"VantrelCheckEvents";
constexpr DWORD kDeviceNotifyWindowHandle = 0;  // DEVICE_NOTIFY_WINDOW_HANDLE

using RegisterSuspendResumeNotificationFn = HANDLE(WINAPI*)(HANDLE, DWORD);
using UnregisterSuspendResumeNotificationFn = BOOL(WINAPI*)(HANDLE);
using WTSRegisterSessionNotificationFn = BOOL(WINAPI*)(HWND, DWORD);
using WTSUnRegisterSessionNotificationFn = BOOL(WINAPI*)(HWND);
using SetSuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);

double secondsBetween(DWORD from, DWORD to) { return (to - from) / 1000.0; }

// ---- Notifications ------------------------------------------------------------------------------

struct Notification {
  Text name;
  DWORD at;
};

struct Listener {
  std::vector<Notification> arrived;
  HWND broadcast = nullptr;   // top-level and hidden: gets what is broadcast to such windows
  HWND registered = nullptr;  // message-only: gets nothing broadcast, only what it asked for
  HANDLE powerRegistration = nullptr;
  bool sessionRegistered = false;
};
Listener* listening = nullptr;

Text powerEventName(WPARAM event) {
  switch (event) {
    case 0x4: return "PBT_APMSUSPEND";
    case 0x7: return "PBT_APMRESUMESUSPEND";
    case 0x12: return "PBT_APMRESUMEAUTOMATIC";
    case 0xA: return "PBT_APMPOWERSTATUSCHANGE";
    case 0x8013: return "PBT_POWERSETTINGCHANGE";
  }
  return "PBT " + numberToText(static_cast<std::int64_t>(event));
}

Text sessionEventName(WPARAM event) {
  static const char* const names[] = {"",
                                      "WTS_CONSOLE_CONNECT",
                                      "WTS_CONSOLE_DISCONNECT",
                                      "WTS_REMOTE_CONNECT",
                                      "WTS_REMOTE_DISCONNECT",
                                      "WTS_SESSION_LOGON",
                                      "WTS_SESSION_LOGOFF",
                                      "WTS_SESSION_LOCK",
                                      "WTS_SESSION_UNLOCK",
                                      "WTS_SESSION_REMOTE_CONTROL"};
  if (event >= 1 && event <= 9) return names[event];
  return "WTS " + numberToText(static_cast<std::int64_t>(event));
}

LRESULT CALLBACK eventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (listening && message == WM_POWERBROADCAST) {
    const char* via =
        window == listening->registered ? " (RegisterSuspendResumeNotification)" : " (broadcast)";
    listening->arrived.push_back({powerEventName(wParam) + via, GetTickCount()});
    return TRUE;
  }
  if (listening && message == WM_WTSSESSION_CHANGE) {
    listening->arrived.push_back({sessionEventName(wParam), GetTickCount()});
    // As the main window does: "睡眠" darkens the displays once the session reports the lock.
    onSessionChange(static_cast<std::uint32_t>(wParam));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void startListening(Listener& listener) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = eventWindowProc;
  windowClass.hInstance = appInstance();
  windowClass.lpszClassName = kEventWindowClass;
  RegisterClassExW(&windowClass);
  listener.broadcast = CreateWindowExW(WS_EX_TOOLWINDOW, kEventWindowClass, L"", WS_POPUP, 0, 0, 0,
                                       0, nullptr, nullptr, appInstance(), nullptr);
  listener.registered = CreateWindowExW(0, kEventWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, appInstance(), nullptr);
  if (const auto registerSession = systemProc<WTSRegisterSessionNotificationFn>(
          "wtsapi32.dll", "WTSRegisterSessionNotification"))
    listener.sessionRegistered = listener.broadcast && registerSession(listener.broadcast, 0);
  if (const auto registerPower = systemProc<RegisterSuspendResumeNotificationFn>(
          "user32.dll", "RegisterSuspendResumeNotification"))
    if (listener.registered)
      listener.powerRegistration = registerPower(listener.registered, kDeviceNotifyWindowHandle);
  listening = &listener;
}

void stopListening(Listener& listener) {
  listening = nullptr;
  if (listener.sessionRegistered)
    if (const auto unregister = systemProc<WTSUnRegisterSessionNotificationFn>(
            "wtsapi32.dll", "WTSUnRegisterSessionNotification"))
      unregister(listener.broadcast);
  if (listener.powerRegistration)
    if (const auto unregister = systemProc<UnregisterSuspendResumeNotificationFn>(
            "user32.dll", "UnregisterSuspendResumeNotification"))
      unregister(listener.powerRegistration);
  if (listener.broadcast) DestroyWindow(listener.broadcast);
  if (listener.registered) DestroyWindow(listener.registered);
}

// A notification whose name holds name (and via, when given) has arrived.
bool arrived(const Listener& listener, const char* name, const char* via = "") {
  for (const Notification& n : listener.arrived)
    if (n.name.find(name) != Text::npos && n.name.find(via) != Text::npos) return true;
  return false;
}

// Dispatches messages until done() or the deadline (a tick count).
template <typename Done>
void pumpUntil(DWORD deadline, Done done) {
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD now = GetTickCount();
    if (done() || static_cast<LONG>(deadline - now) <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - now, QS_ALLINPUT);
  }
}

// After a lock command: the lock, and then the unlock, as the notifications report them.
// Returns the tick count of the unlock, or of the end of the wait for the lock.
DWORD awaitLockAndUnlock(const Listener& listener, DWORD lockedAt) {
  pumpUntil(lockedAt + kLockReportMs, [&] { return arrived(listener, "WTS_SESSION_LOCK"); });
  if (arrived(listener, "WTS_SESSION_LOCK"))
    pumpUntil(GetTickCount() + kUnlockWaitMs,
              [&] { return arrived(listener, "WTS_SESSION_UNLOCK"); });
  return GetTickCount();
}

void reportNotifications(ReportOutput& out, const Listener& listener, DWORD start) {
  for (const Notification& n : listener.arrived)
    out.add(notificationArrivedLine(n.name, secondsBetween(start, n.at)));
}

// ---- Sleep: the system's call observed on its way through
// ----------------------------------------

struct SuspendObservation {
  bool called = false;
  bool succeeded = false;
  DWORD start = 0, end = 0;
};
SuspendObservation suspendCall;

// Passes the program's own call on unchanged and notes its result and how long it took (the
// call returns once the computer has woken up).
BOOLEAN WINAPI observedSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN noWakeEvents) {
  const auto setSuspendState = systemProc<SetSuspendStateFn>("powrprof.dll", "SetSuspendState");
  suspendCall.called = true;
  suspendCall.start = GetTickCount();
  const BOOLEAN result = setSuspendState ? setSuspendState(hibernate, force, noWakeEvents) : FALSE;
  suspendCall.end = GetTickCount();
  suspendCall.succeeded = result != FALSE;
  return result;
}

// ---- Cover --------------------------------------------------------------------------------------

std::vector<platform::ScreenRect> coveredRects;

void CALLBACK readBackCover(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  // In physical pixels, as the cover placed itself.
  const PerMonitorDpiScope physicalPixels;
  if (HWND cover = lockWindowHandle()) {
    for (HWND box = GetWindow(cover, GW_CHILD); box; box = GetWindow(box, GW_HWNDNEXT)) {
      RECT r;
      if (IsWindowVisible(box) && GetWindowRect(box, &r))
        coveredRects.push_back({r.left, r.top, r.right, r.bottom});
    }
  }
  platform::requestLockWindowClose();
}

}  // namespace

void coverCheck(ReportOutput& out) {
  out.add(liveCheckIntro(LiveCheck::Cover));
  platform::createOwnerToolWindow();
  coveredRects.clear();
  SetTimer(nullptr, 0, kCoverMs, readBackCover);
  platform::openLockWindowModal();
  std::vector<platform::ScreenRect> monitors = platform::monitorRects();
  if (monitors.empty()) monitors.push_back(platform::primaryScreenSize());
  for (std::size_t i = 0; i < monitors.size(); ++i)
    out.add(coverReadBackLine(i, monitors[i], coveringRectangle(monitors[i], coveredRects)));
  out.write();
}

void lockCheck(ReportOutput& out) {
  out.add(liveCheckIntro(LiveCheck::Lock));
  Listener listener;
  startListening(listener);
  const DWORD start = GetTickCount();
  lockSession();  // the program's own lock: "Windows 锁定"
  awaitLockAndUnlock(listener, start);
  stopListening(listener);
  reportNotifications(out, listener, start);
  if (!arrived(listener, "WTS_SESSION_LOCK"))
    out.add(noNotificationLine("WTS_SESSION_LOCK"));
  else if (!arrived(listener, "WTS_SESSION_UNLOCK"))
    out.add(noNotificationLine("WTS_SESSION_UNLOCK"));
  out.write();
}

void sleepCheck(ReportOutput& out) {
  out.add(liveCheckIntro(LiveCheck::Sleep));
  platform::createOwnerToolWindow();  // the displays are turned off through a window of ours
  const SleepPath path = sleepPath(platform::powerCapabilities(), platform::inConsoleSession());
  Listener listener;
  startListening(listener);
  suspendCall = SuspendObservation{};
  systemCallHooks().setSuspendState = observedSuspend;
  const DWORD start = GetTickCount();
  putComputerToSleep();
  systemCallHooks().setSuspendState = nullptr;
  // Slept and woken up; or locked (and darkened): then the wake is the unlock.
  DWORD wake = GetTickCount();
  if (!(suspendCall.called && suspendCall.succeeded)) wake = awaitLockAndUnlock(listener, start);

  deviceAddress = trimText(savedAddress());
  bool answered = false;
  DWORD answeredAt = wake;
  while (!answered && GetTickCount() - wake < kPhoneWaitMs) {
    answered = probeDevice().answered;  // the program's own probe, as a tick sends it
    answeredAt = GetTickCount();
    if (!answered) pumpUntil(GetTickCount() + kProbeIntervalMs, [] { return false; });
  }
  pumpUntil(wake + kResumeListenMs, [] { return false; });
  stopListening(listener);

  out.add(sleepPathLine(path));
  out.add(sleepCallLine(suspendCall.called, suspendCall.succeeded,
                        secondsBetween(suspendCall.start, suspendCall.end)));
  reportNotifications(out, listener, start);
  const bool locked = !(suspendCall.called && suspendCall.succeeded);
  if (locked && !arrived(listener, "WTS_SESSION_LOCK"))
    out.add(noNotificationLine("WTS_SESSION_LOCK"));
  if (!arrived(listener, "PBT_APMRESUME", "(broadcast)"))
    out.add(noNotificationLine("PBT_APMRESUME* (broadcast)"));
  if (listener.powerRegistration && !arrived(listener, "PBT_APMRESUME", "(Register"))
    out.add(noNotificationLine("PBT_APMRESUME* (RegisterSuspendResumeNotification)"));
  out.add(phoneBackLine(answered, secondsBetween(wake, answered ? answeredAt : GetTickCount())));
  out.write();
}
