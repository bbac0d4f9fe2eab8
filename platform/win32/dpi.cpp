// Per-monitor DPI awareness for the cover. The program itself declares none, so the main window
// keeps its fixed pixel layout (Windows scales it). The cover switches its thread to per-monitor
// awareness around its creation, layout and handlers: "a window takes its thread's DPI awareness
// when it is created", and a thread's awareness decides whether the monitor and window calls it
// makes speak physical pixels (High DPI desktop application development, mixed-mode DPI scaling).
// In physical pixels every monitor is covered whatever its scale.
#include "platform/win32/win32_internal.h"

namespace {

using SetThreadDpiAwarenessContextFn = HANDLE(WINAPI*)(HANDLE context);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));

// Windows 10 1607 and later; before it the cover keeps the thread's (unaware) view.
SetThreadDpiAwarenessContextFn setThreadContext() {
  return hookOrProc<SetThreadDpiAwarenessContextFn>(
      systemCallHooks().setThreadDpiAwarenessContext, "user32.dll",
      "SetThreadDpiAwarenessContext");
}

}  // namespace

PerMonitorDpiScope::PerMonitorDpiScope() {
  const SetThreadDpiAwarenessContextFn set = setThreadContext();
  if (!set) return;
  // V2 came with Windows 10 1703; the call returns null for a context the system does not know.
  previous_ = set(kPerMonitorAwareV2);
  if (!previous_) previous_ = set(kPerMonitorAware);
}

PerMonitorDpiScope::~PerMonitorDpiScope() {
  if (!previous_) return;
  if (const SetThreadDpiAwarenessContextFn set = setThreadContext()) set(previous_);
}
