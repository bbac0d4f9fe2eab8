// Sleep on each kind of PC, wakes and session changes; see desk.h.
#include "monitor/desk.h"

#include "monitor/probe.h"
#include "ui/lock_cover.h"

const char* const kLockWorkStationCommand = "rundll32 user32.dll,LockWorkStation";

namespace {

SessionState session;
WakeState wake;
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

void lockSession() { runCommandLine(kLockWorkStationCommand); }

SleepPath sleepPath(const platform::PowerCapabilities& capabilities, bool consoleSession) {
  // LockWorkStation locks only the session that calls it, so locking is always safe here.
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
  // LockWorkStation returns before the session is locked; displays turned off before that may
  // be turned on again by the lock screen coming up, and a Modern Standby PC then waits for
  // the lock screen's own time-out before it enters standby.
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

SessionState currentSession() { return session; }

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
}
