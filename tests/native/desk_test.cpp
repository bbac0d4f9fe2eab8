// The program on real desks, on the simulated platform: "睡眠" on each kind of PC, a wake from
// sleep, a locked or disconnected session, and a program in front that stops answering.
#include <functional>
#include <string>

#include "monitor/desk.h"
#include "sim_fixture.h"
#include "ui/lock_cover.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr std::uint32_t kPeriodMs = 2000;

}  // namespace

class Desk : public SimTest {
 protected:
  // The main window with the device away, the given threshold and leave action, and the
  // monitor running every kPeriodMs.
  static void armAway(const Text& threshold, Control action) {
    showSettings();
    platform::setControlText(Control::编辑框1, kPhone);
    platform::setControlText(Control::编辑框2, "2");
    platform::setControlText(Control::编辑框3, threshold);
    EXPECT_TRUE(sim::clickRadio(action));
    sim::setDevice(kPhone, silent());
    setMonitorPeriod();
  }
};

// ---- "睡眠" on each kind of PC ---------------------------------------------------------------

struct SleepCase {
  const char* name;
  platform::PowerCapabilities capabilities;
  bool consoleSession;
  bool sleepCallFails;
  std::size_t sleepCalls;  // SetSuspendState(FALSE, FALSE, FALSE)
  bool locked;             // the session lock command
  bool darkened;           // the displays turned off, after the lock has had its time
  friend void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }
};

class SleepOnEachPc : public Desk, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(SleepOnEachPc, TakesTheWayThisPcCanSleep) {
  const SleepCase& c = GetParam();
  sim::setPowerCapabilities(c.capabilities);
  sim::setConsoleSession(c.consoleSession);
  sim::failSleepRequests(c.sleepCallFails);
  armAway("0", Control::单选框3);
  // One action (threshold 0: the first miss acts, after the echo's time-out); the device is
  // back for the next tick, and the lock gets its whole wait for the session's notification.
  sim::after(kPeriodMs + sim::kEchoTimeoutMs + 100, [] { sim::setDevice(kPhone, answering()); });
  sim::runFor(kPeriodMs + sim::kEchoTimeoutMs + kDarkAfterLockLimitMs + 500);

  EXPECT_EQ(sim::sleepRequests().size(), c.sleepCalls);
  if (c.locked) {
    ASSERT_EQ(sim::programStarts().size(), 1u);
    EXPECT_EQ(sim::programStarts()[0].commandLine, kLockWorkStationCommand);
  } else {
    // Above all no rundll32 powrprof command: it hibernates the PC or does nothing.
    EXPECT_THAT(sim::programStarts(), IsEmpty());
  }
  if (c.darkened) {
    ASSERT_EQ(sim::displaysOffRequests().size(), 1u);
    EXPECT_GE(sim::displaysOffRequests()[0], sim::programStarts()[0].at) << "dark before locked";
  } else {
    EXPECT_THAT(sim::displaysOffRequests(), IsEmpty());
  }
}

constexpr platform::PowerCapabilities kS3{true, true, false};
constexpr platform::PowerCapabilities kModernStandby{true, false, true};
constexpr platform::PowerCapabilities kNoSleepState{true, false, false};
constexpr platform::PowerCapabilities kUnknown{false, false, false};

INSTANTIATE_TEST_SUITE_P(
    , SleepOnEachPc,
    ::testing::Values(
        SleepCase{"S3Desktop", kS3, true, false, 1, false, false},
        SleepCase{"ModernStandbyLaptop", kModernStandby, true, false, 0, true, true},
        // Sleep disabled in the firmware or by a driver: no S1-S3 and no standby either.
        SleepCase{"NoSleepStateAtAll", kNoSleepState, true, false, 0, true, true},
        // S3 reported, but a policy or a driver refuses the call.
        SleepCase{"S3ButTheCallFails", kS3, true, true, 1, true, true},
        SleepCase{"CapabilitiesUnreadableCallWorks", kUnknown, true, false, 1, false, false},
        SleepCase{"CapabilitiesUnreadableCallFails", kUnknown, true, true, 1, true, true},
        // A remote or disconnected session never puts the machine to sleep under whoever sits
        // at its console, nor darkens that console; the session itself is locked.
        SleepCase{"RemoteSessionOnS3", kS3, false, false, 0, true, false},
        SleepCase{"RemoteSessionOnModernStandby", kModernStandby, false, false, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Dark only once locked ---------------------------------------------------------------------

struct DarkCase {
  const char* name;
  bool lockedBefore;                  // the session was locked before the action
  std::vector<std::uint32_t> events;  // session changes, 300 ms apart from the lock command on
  std::uint32_t darkAfterMs;          // the displays go off this long after the lock command
  friend void PrintTo(const DarkCase& c, std::ostream* os) { *os << c.name; }
};

class DarkOnlyOnceLocked : public Desk, public ::testing::WithParamInterface<DarkCase> {};

TEST_P(DarkOnlyOnceLocked, DisplaysGoOffWhenTheSessionReportsTheLock) {
  const DarkCase& c = GetParam();
  sim::setPowerCapabilities(kModernStandby);
  if (c.lockedBefore) sim::postSessionChange(kSessionLock);
  armAway("0", Control::单选框3);
  // The lock command starts when the first tick's echo has timed out.
  const std::uint32_t lockAt = kPeriodMs + sim::kEchoTimeoutMs;
  for (std::size_t i = 0; i < c.events.size(); ++i) {
    const std::uint32_t event = c.events[i];
    sim::after(lockAt + 300 * static_cast<std::uint32_t>(i + 1),
               [event] { sim::postSessionChange(event); });
  }
  sim::after(lockAt + 100, [] { sim::setDevice(kPhone, answering()); });
  sim::runFor(lockAt + kDarkAfterLockLimitMs + 1500);

  ASSERT_EQ(sim::programStarts().size(), 1u);
  ASSERT_EQ(sim::displaysOffRequests().size(), 1u);
  EXPECT_EQ(sim::displaysOffRequests()[0] - sim::programStarts()[0].at, c.darkAfterMs);
  EXPECT_FALSE(darkenPending());
}

INSTANTIATE_TEST_SUITE_P(
    , DarkOnlyOnceLocked,
    ::testing::Values(
        DarkCase{"LockReported", false, {kSessionLock}, 300},
        DarkCase{"NoLockReportedWithinTheLimit", false, {}, kDarkAfterLockLimitMs},
        // Only the lock counts, and only the first one.
        DarkCase{"OtherChangesThenTheLock", false, {kSessionUnlock, kSessionRemoteConnect,
                                                     kSessionLock, kSessionLock}, 900},
        DarkCase{"AlreadyLocked", true, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A wake is not an absence ----------------------------------------------------------------

struct PowerEventAt {
  int afterTick;  // posted half a period after this tick
  std::uint32_t event;
};

struct WakeCase {
  const char* name;
  std::vector<PowerEventAt> events;
  std::vector<Text> pane;  // the miss count after each of six ticks
  std::size_t sleeps;
  friend void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }
};

class Wake : public Desk, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(Wake, OnlyAWakeStartsTheCountAgainOncePerWake) {
  const WakeCase& c = GetParam();
  armAway("3", Control::单选框3);
  for (const PowerEventAt& e : c.events) {
    const std::uint32_t event = e.event;
    sim::after(e.afterTick * kPeriodMs + kPeriodMs / 2, [event] { sim::postPowerEvent(event); });
  }
  sim::runFor(6 * kPeriodMs + kPeriodMs / 2);
  EXPECT_THAT(sim::missCountPaneHistory(), ElementsAreArray(c.pane));
  EXPECT_EQ(sim::sleepRequests().size(), c.sleeps);
}

constexpr std::uint32_t kSuspend = kPowerSuspend;

INSTANTIATE_TEST_SUITE_P(
    , Wake,
    ::testing::Values(
        WakeCase{"ResumeAutomatic", {{3, kPowerResumeAutomatic}}, {"1", "2", "3", "1", "2", "3"}, 0},
        WakeCase{"ResumeByTheUser", {{3, kPowerResumeSuspend}}, {"1", "2", "3", "1", "2", "3"}, 0},
        // Going to sleep (PBT_APMSUSPEND) and a power-setting change are no wake.
        WakeCase{"Suspend", {{3, kSuspend}}, {"1", "2", "3", "4", "1", "2"}, 1},
        WakeCase{"PowerSettingChange", {{3, 0x8013}}, {"1", "2", "3", "4", "1", "2"}, 1},
        // One wake told twice (the automatic resume, then the user's; the broadcast and the
        // registered notification): the second telling does not start the count again.
        WakeCase{"OneWakeToldTwice",
                 {{2, kPowerResumeAutomatic}, {3, kPowerResumeAutomatic}, {4, kPowerResumeSuspend}},
                 {"1", "2", "1", "2", "3", "4"}, 1},
        // Two wakes, each after its own suspend: each starts the count again.
        WakeCase{"TwoWakes",
                 {{2, kPowerResumeAutomatic}, {4, kSuspend}, {4, kPowerResumeSuspend}},
                 {"1", "2", "1", "2", "1", "2"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A wake while the cover is up leaves it up: only the device's answer takes it away.
TEST_F(Desk, AWakeLeavesAnOpenCoverUp) {
  armAway("0", Control::单选框1);
  sim::after(kPeriodMs + kPeriodMs / 2, [] { sim::postPowerEvent(kPowerResumeAutomatic); });
  sim::after(3 * kPeriodMs + kPeriodMs / 2, [] { sim::setDevice(kPhone, answering()); });
  sim::runFor(4 * kPeriodMs + kPeriodMs / 2);
  ASSERT_EQ(sim::lockSpans().size(), 1u);
  EXPECT_TRUE(sim::lockSpans()[0].closed);
  EXPECT_GT(sim::lockSpans()[0].closedAt, sim::ticks()[2].startedAt);
}

// ---- Locked and disconnected sessions ----------------------------------------------------------

struct SessionCase {
  const char* name;
  std::vector<std::uint32_t> events;
  SessionState after;
  friend void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }
};

class SessionRule : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionRule, PausesWhileLockedOrDisconnected) {
  SessionState state;
  for (std::uint32_t event : GetParam().events) state = nextSessionState(state, event);
  EXPECT_EQ(state.locked, GetParam().after.locked);
  EXPECT_EQ(state.disconnected, GetParam().after.disconnected);
  EXPECT_EQ(coverPaused(state), GetParam().after.locked || GetParam().after.disconnected);
}

INSTANTIATE_TEST_SUITE_P(
    , SessionRule,
    ::testing::Values(
        SessionCase{"Locked", {kSessionLock}, {true, false}},
        SessionCase{"Unlocked", {kSessionLock, kSessionUnlock}, {false, false}},
        SessionCase{"ConsoleDisconnected", {kSessionConsoleDisconnect}, {false, true}},
        SessionCase{"RemoteDisconnected", {kSessionRemoteDisconnect}, {false, true}},
        // Somebody signed in again, at the console or from afar: nothing stays paused.
        SessionCase{"LockedDisconnectedThenRemoteConnect",
                    {kSessionLock, kSessionConsoleDisconnect, kSessionRemoteConnect}, {false, false}},
        SessionCase{"DisconnectedThenUnlockedStillDisconnected",
                    {kSessionConsoleDisconnect, kSessionLock, kSessionUnlock}, {false, true}},
        // Log-on, log-off and remote-control notices change nothing.
        SessionCase{"OtherNotices", {kSessionLock, 0x5, 0x6, 0x9}, {true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PauseCase {
  const char* name;
  std::uint32_t pause, resume;
  friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
};

class SessionPause : public Desk, public ::testing::WithParamInterface<PauseCase> {};

// The cover is up and another program has the front: while the session is locked the cover's
// timer stands still and it reaches for nothing; at the unlock it takes the keyboard at once.
// The monitor ticks go on throughout.
TEST_P(SessionPause, CoverTimerPausesAndResumesAtOnce) {
  const PauseCase& c = GetParam();
  sim::refuseForegroundRequests(true);
  armAway("0", Control::单选框1);
  bool pausedTimer = true, resumedTimer = false, keyboardWhilePaused = true,
       keyboardAtResume = false;
  int requestsWhilePaused = -1;
  std::size_t ticksWhilePaused = 0;
  sim::after(kPeriodMs + 3 * kPeriodMs / 4, [&] {
    ASSERT_TRUE(sim::lockWindowOpen());
    sim::postSessionChange(c.pause);
    platform::dispatchPendingMessages();
    pausedTimer = sim::lockTimerRunning();
    const int requests = sim::foregroundRequests();
    const std::size_t ticks = sim::ticks().size();
    sim::giveForegroundToOtherProgram();
    for (int i = 0; i < 100; ++i) {  // one second of the 10 ms timer, had it been running
      sim::advance(10);
      sim::tickLockWindow();
      platform::dispatchPendingMessages();
    }
    keyboardWhilePaused = sim::lockWindowHasKeyboard();
    requestsWhilePaused = sim::foregroundRequests() - requests;
    sim::after(3 * kPeriodMs, [&, ticks] {
      ticksWhilePaused = sim::ticks().size() - ticks;
      sim::postSessionChange(c.resume);
      platform::dispatchPendingMessages();  // no timer tick: the resume itself takes the keyboard
      resumedTimer = sim::lockTimerRunning();
      keyboardAtResume = sim::lockWindowHasKeyboard();
      sim::forceLockWindowClose();
    });
  });
  sim::runFor(5 * kPeriodMs + kPeriodMs / 2);
  EXPECT_FALSE(pausedTimer);
  EXPECT_FALSE(keyboardWhilePaused);
  EXPECT_EQ(requestsWhilePaused, 0);
  EXPECT_GE(ticksWhilePaused, 3u) << "the monitor stopped with the session";
  EXPECT_TRUE(resumedTimer);
  EXPECT_TRUE(keyboardAtResume);
  EXPECT_THAT(sim::joinAttempts(), ::testing::Not(IsEmpty()));
}

INSTANTIATE_TEST_SUITE_P(
    , SessionPause,
    ::testing::Values(PauseCase{"LockUnlock", kSessionLock, kSessionUnlock},
                      PauseCase{"ConsoleDisconnectConnect", kSessionConsoleDisconnect,
                                kSessionConsoleConnect},
                      PauseCase{"RemoteDisconnectConnect", kSessionRemoteDisconnect,
                                kSessionRemoteConnect}),
    [](const auto& info) { return std::string(info.param.name); });

// A cover that comes up while the session is locked starts with its timer still and reaches
// for nothing; the unlock sets it going and gives it the keyboard.
TEST_F(Desk, CoverOpenedInALockedSessionStartsPaused) {
  sim::refuseForegroundRequests(true);
  armAway("0", Control::单选框1);
  sim::postSessionChange(kSessionLock);
  bool runningWhileLocked = true, runningAfterUnlock = false, keyboardWhileLocked = true,
       keyboardAfterUnlock = false;
  int requestsWhileLocked = -1;
  sim::after(kPeriodMs + 3 * kPeriodMs / 4, [&] {
    runningWhileLocked = sim::lockTimerRunning();
    keyboardWhileLocked = sim::lockWindowHasKeyboard();
    requestsWhileLocked = sim::foregroundRequests();
    sim::postSessionChange(kSessionUnlock);
    platform::dispatchPendingMessages();
    runningAfterUnlock = sim::lockTimerRunning();
    keyboardAfterUnlock = sim::lockWindowHasKeyboard();
    sim::forceLockWindowClose();
  });
  sim::runFor(kPeriodMs * 2 - kPeriodMs / 8);  // before the second tick would open it again
  EXPECT_EQ(sim::lockWindowOpenings(), 1);
  EXPECT_FALSE(runningWhileLocked);
  EXPECT_FALSE(keyboardWhileLocked);
  EXPECT_EQ(requestsWhileLocked, 0);
  EXPECT_TRUE(runningAfterUnlock);
  EXPECT_TRUE(keyboardAfterUnlock);
}
