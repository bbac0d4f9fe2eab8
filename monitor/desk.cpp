// Sleep on each kind of PC, wakes and session changes; see desk.h.
#include "monitor/desk.h"

#include "monitor/probe.h"
#include "ui/lock_cover.h"
#include "ui/main_window.h"

const char* const kLockWorkStationCommand = "rundll32 user32.dll,LockWorkStation";
// "Windows 锁定失败：锁定命令无法启动\r\n\r\nVantrel 会继续检测手机，手机仍不在时再次尝试锁定"
const char* const kLockNotStarted =
    "Windows "
    "\xCB\xF8\xB6\xA8\xCA\xA7\xB0\xDC\xA3\xBA\xCB\xF8\xB6\xA8\xC3\xFC\xC1\xEE\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF"
    "\r\n\r\n"
    "Vantrel "
    "\xBB\xE1\xBC\xCC\xD0\xF8\xBC\xEC\xB2\xE2\xCA\xD6\xBB\xFA\xA3\xAC\xCA\xD6\xBB\xFA\xC8\xD4\xB2\xBB"
    "\xD4\xDA\xCA\xB1\xD4\xD9\xB4\xCE\xB3\xA2\xCA\xD4\xCB\xF8\xB6\xA8";

namespace {

SessionState session;
WakeState wake;
// A lock command that could not be started has been said in this run.
bool lockFailureReported = false;
// The displays wait for the session to report the lock (see lockThenDarken).
bool displaysWaitForLock = false;

void darkenNow() {
  displaysWaitForLock = false;
  platform::cancelDelayedCall();
  platform::turnDisplaysOff();
}

void darkenIfStillWaiting() {
  if (displaysWaitForLock) darkenNow();
}

}  // namespace

bool runCommandLine(const Text& commandLine) { return platform::startProgram(commandLine); }

bool lockSession() {
  if (runCommandLine(kLockWorkStationCommand)) return true;
  // rundll32 missing or barred (an application-control policy): the user chose a lock and gets
  // none, so they hear of it, once; the box waits for them while the monitor goes on.
  if (!lockFailureReported) {
    lockFailureReported = true;
    showInfoMessage(kLockNotStarted);
  }
  return false;
}

SleepPath sleepPath(const platform::PowerCapabilities& capabilities, bool consoleSession) {
  // LockWorkStation acts on the interactive desktop of the process that calls it, that is this
  // session's (LockWorkStation documentation), so locking is always safe here.
  if (!consoleSession) return SleepPath::LockOnly;
  // Capabilities that could not be read: the sleep call is tried, and its failure falls back.
  if (!capabilities.known) return SleepPath::Suspend;
  // A Modern Standby PC reports no S3 (and always-on standby where the system names it); the
  // sleep call fails there and nothing else of the call's kind would sleep it.
  if (!capabilities.s3 || capabilities.alwaysOnStandby) return SleepPath::LockAndDisplaysOff;
  return SleepPath::Suspend;
}

void putComputerToSleep() {
  switch (sleepPath(platform::powerCapabilities(), platform::inConsoleSession())) {
    case SleepPath::LockOnly:
      lockSession();
      return;
    case SleepPath::Suspend:
      if (platform::sleepComputer()) return;
      [[fallthrough]];  // refused (a policy, a driver): the PC is still left locked and dark
    case SleepPath::LockAndDisplaysOff:
      lockThenDarken();
      return;
  }
}

void lockThenDarken() {
  // LockWorkStation runs asynchronously: its success says the lock was started, not that the
  // session is locked; WM_WTSSESSION_CHANGE tells when it is (LockWorkStation documentation).
  // Displays turned off before that may be turned on again by the lock screen coming up, and a
  // Modern Standby PC then waits for the lock screen's own time-out before it enters standby.
  lockSession();
  if (session.locked) {
    darkenNow();
    return;
  }
  displaysWaitForLock = true;
  platform::callAfter(kDarkAfterLockLimitMs, darkenIfStillWaiting);
}

bool darkenPending() { return displaysWaitForLock; }

bool isWakeEvent(std::uint32_t powerEvent) {
  return powerEvent == kPowerResumeSuspend || powerEvent == kPowerResumeAutomatic;
}

WakeStep wakeStep(WakeState state, std::uint32_t powerEvent) {
  if (powerEvent == kPowerSuspend) return {WakeState{}, false};
  if (!isWakeEvent(powerEvent) || state.wakeHandled) return {state, false};
  return {WakeState{true}, true};
}

void onPowerEvent(std::uint32_t powerEvent) {
  const WakeStep step = wakeStep(wake, powerEvent);
  wake = step.state;
  if (step.resetCount) missCount = 0;
}

SessionState nextSessionState(SessionState state, std::uint32_t sessionEvent) {
  switch (sessionEvent) {
    case kSessionLock: state.locked = true; break;
    case kSessionUnlock: state.locked = false; break;
    case kSessionConsoleDisconnect:
    case kSessionRemoteDisconnect: state.disconnected = true; break;
    case kSessionConsoleConnect:
    case kSessionRemoteConnect: state = SessionState{}; break;
    default: break;
  }
  return state;
}

bool coverPaused(SessionState state) { return state.locked || state.disconnected; }

void onSessionChange(std::uint32_t sessionEvent) {
  session = nextSessionState(session, sessionEvent);
  if (session.locked && displaysWaitForLock) darkenNow();
  setCoverPaused(coverPaused(session));
}

void resetSessionState() {
  session = SessionState{};
  resetCoverKeyboard();
  wake = WakeState{};
  displaysWaitForLock = false;
  lockFailureReported = false;
}
