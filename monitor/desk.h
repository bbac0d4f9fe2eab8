// How the program acts on the computer it runs on: the leave actions that lock the session or
// sleep, which way "睡眠" takes on this kind of PC, a wake from sleep, and a locked or
// disconnected session. The rules are pure functions; the handlers apply them to what the
// backend reports.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text.h"

// ---- Commands ---------------------------------------------------------------------------------

extern const char* const kLockWorkStationCommand;  // "rundll32 user32.dll,LockWorkStation"
// Starts a program from a command line without waiting for it to end; false when it could not
// be started.
bool runCommandLine(const Text& commandLine);
// The leave action "Windows 锁定" (and the cover's click): locks this session. A lock command
// that cannot be started is said once per run (kLockNotStarted); monitoring goes on, and the
// next action tries again.
extern const char* const kLockNotStarted;
bool lockSession();

// ---- Sleep ------------------------------------------------------------------------------------

enum class SleepPath {
  Suspend,            // the system's sleep call (S1-S3); on failure, the lock and displays off
  LockAndDisplaysOff, // lock the session, then turn the displays off: a Modern Standby PC then
                      // enters its standby by itself
  LockOnly,           // not the console's session: the machine and its displays belong to
                      // whoever sits at the console, but this session is still locked
};
SleepPath sleepPath(const platform::PowerCapabilities& capabilities, bool consoleSession);

// The leave action "睡眠" on this computer.
void putComputerToSleep();

// The longest wait, after the lock command has started, for this session to report itself
// locked before the displays are turned off all the same.
constexpr std::uint32_t kDarkAfterLockLimitMs = 2000;
// Starts the session lock and turns the displays off once the session reports the lock, or
// kDarkAfterLockLimitMs after the command started, whichever comes first; never before the
// command. Dark at once when the session is locked already.
void lockThenDarken();
// True while the displays wait for the lock to take (for tests).
bool darkenPending();

// ---- Power events -------------------------------------------------------------------------------

// The power-broadcast events the program reacts to (the values of WM_POWERBROADCAST's wParam).
constexpr std::uint32_t kPowerSuspend = 0x0004;          // about to sleep
constexpr std::uint32_t kPowerResumeSuspend = 0x0007;    // resumed by the user
constexpr std::uint32_t kPowerResumeAutomatic = 0x0012;  // resumed, for any reason
// True for the events that say the computer has just woken up.
bool isWakeEvent(std::uint32_t powerEvent);

// One wake reaches the program several times: PBT_APMRESUMEAUTOMATIC and, once somebody
// touches the PC, PBT_APMRESUMESUSPEND; and both as a broadcast and through the registration
// for suspend and resume notifications. Only the first of them after a suspend counts.
struct WakeState {
  bool wakeHandled = false;  // a resume since the last suspend has started the count again
};
struct WakeStep {
  WakeState state;
  bool resetCount;
};
WakeStep wakeStep(WakeState state, std::uint32_t powerEvent);
// A wake is not an absence: the network needs seconds to come back after it, so the miss count
// starts again from 0, once per wake. An open cover stays until the device answers.
void onPowerEvent(std::uint32_t powerEvent);

// ---- Session ----------------------------------------------------------------------------------

// The session-change codes of WM_WTSSESSION_CHANGE's wParam.
constexpr std::uint32_t kSessionConsoleConnect = 0x1;
constexpr std::uint32_t kSessionConsoleDisconnect = 0x2;
constexpr std::uint32_t kSessionRemoteConnect = 0x3;
constexpr std::uint32_t kSessionRemoteDisconnect = 0x4;
constexpr std::uint32_t kSessionLock = 0x7;
constexpr std::uint32_t kSessionUnlock = 0x8;

struct SessionState {
  bool locked = false;
  bool disconnected = false;
};
// The state after a session change. A connect (to the console or remotely) means somebody has
// just signed in to this session, so it ends both the disconnection and the lock.
SessionState nextSessionState(SessionState state, std::uint32_t sessionEvent);
// While the session is locked or disconnected nobody can see or reach the cover: its 10 ms
// timer and its hold on the keyboard pause.
bool coverPaused(SessionState state);

// A session change of this program's own session: pauses or resumes the open cover (which
// takes the keyboard again at once when it resumes). The monitor tick itself goes on.
void onSessionChange(std::uint32_t sessionEvent);
// Back to an unlocked, connected session (the cover unpaused), no wake seen and no darkening
// pending (for tests).
void resetSessionState();
