// The cover on a desk with several monitors, on the simulated platform: where the lock window
// puts the picture for each monitor, how it follows a display change, and how it takes the
// keyboard from a program that holds the foreground.
#include <functional>
#include <ostream>
#include <vector>

#include "tests/native/sim_fixture.h"
#include "ui/lock_cover.h"

using platform::ScreenRect;

namespace platform {
bool operator==(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
}  // namespace platform

namespace {

// Opens the lock window, runs during() inside its loop, and closes it.
void withLockWindowOpen(const std::function<void()>& during) {
  sim::after(1, [&] {
    during();
    sim::forceLockWindowClose();
  });
  platform::openLockWindowModal();
}

// ---- Geometry: one window over every monitor, the picture stretched to each ---------------

struct LayoutCase {
  const char* name;
  std::vector<ScreenRect> monitors;  // as the system lists them; the primary is at 0, 0
  ScreenRect window;                 // screen coordinates
  std::vector<ScreenRect> pictures;  // window coordinates, the primary's first
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class CoverGeometry : public SimTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CoverGeometry, EveryMonitorGetsThePictureStretchedToIt) {
  const LayoutCase& c = GetParam();
  sim::setMonitors(c.monitors);
  CoverLayout seen;
  withLockWindowOpen([&] { seen = sim::lockCoverLayout(); });
  EXPECT_EQ(seen.window, c.window);
  EXPECT_EQ(seen.pictures, c.pictures);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CoverGeometry,
    ::testing::Values(
        LayoutCase{"OneMonitor", {{0, 0, 1280, 1024}}, {0, 0, 1280, 1024}, {{0, 0, 1280, 1024}}},
        LayoutCase{"SecondToTheRightSmaller",
                   {{0, 0, 1024, 768}, {1024, 0, 1824, 600}},
                   {0, 0, 1824, 768},
                   {{0, 0, 1024, 768}, {1024, 0, 1824, 600}}},
        // Listed before the primary, with negative coordinates: the window starts there and
        // the primary's picture sits where the primary screen is.
        LayoutCase{"SecondToTheLeftTaller",
                   {{-1200, -300, 0, 1620}, {0, 0, 1920, 1080}},
                   {-1200, -300, 1920, 1620},
                   {{1200, 300, 3120, 1380}, {0, 0, 1200, 1920}}},
        LayoutCase{"ThreeInARowAndOneAbove",
                   {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {-1280, 56, 0, 1080}, {0, -900, 1600, 0}},
                   {-1280, -900, 3840, 1080},
                   {{1280, 900, 3200, 1980}, {3200, 900, 5120, 1980}, {0, 956, 1280, 1980}, {1280, 0, 2880, 900}}},
        // Mixed scales, listed in physical pixels (the cover asks for them per monitor): a
        // 1920x1200 laptop at 150 % beside a 2560x1080 monitor at 100 %, and a 4K monitor at
        // 200 % beside a 1080p one at 100 %. Every pixel of each is covered.
        LayoutCase{"LaptopAt150BesideMonitorAt100",
                   {{0, 0, 1920, 1200}, {1920, 0, 4480, 1080}},
                   {0, 0, 4480, 1200},
                   {{0, 0, 1920, 1200}, {1920, 0, 4480, 1080}}},
        LayoutCase{"FourKAt200BesideFullHdAt100",
                   {{0, 0, 3840, 2160}, {-1920, 1080, 0, 2160}},
                   {-1920, 0, 3840, 2160},
                   {{1920, 0, 5760, 2160}, {0, 1080, 1920, 2160}}},
        // Mirrored monitors report the same rectangle twice; an empty one is ignored.
        LayoutCase{"MirroredAndEmpty",
                   {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}, {1280, 0, 2560, 1024}, {2560, 0, 2560, 900}},
                   {0, 0, 2560, 1024},
                   {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The monitor list could not be had: the primary screen is still covered as it always was.
TEST(CoverLayoutRule, PrimaryAloneWhenNoMonitorListed) {
  const CoverLayout layout = coverLayout(1024, 768, {});
  EXPECT_EQ(layout.window, (ScreenRect{0, 0, 1024, 768}));
  EXPECT_EQ(layout.pictures, (std::vector<ScreenRect>{{0, 0, 1024, 768}}));
}

// ---- Display changes while the cover is up ---------------------------------------------------

TEST_F(SimTest, CoverFollowsDisplayChangesWhileUp) {
  sim::setMonitors({{0, 0, 1024, 768}});
  std::vector<CoverLayout> seen;
  withLockWindowOpen([&] {
    seen.push_back(sim::lockCoverLayout());
    sim::changeDisplays({{0, 0, 1024, 768}, {-800, 0, 0, 600}});  // one plugged in on the left
    platform::dispatchPendingMessages();
    seen.push_back(sim::lockCoverLayout());
    sim::changeDisplays({{0, 0, 1920, 1080}});  // unplugged again, resolution raised
    platform::dispatchPendingMessages();
    seen.push_back(sim::lockCoverLayout());
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].pictures, (std::vector<ScreenRect>{{0, 0, 1024, 768}}));
  EXPECT_EQ(seen[1].window, (ScreenRect{-800, 0, 1024, 768}));
  EXPECT_EQ(seen[1].pictures, (std::vector<ScreenRect>{{800, 0, 1824, 768}, {0, 0, 800, 600}}));
  EXPECT_EQ(seen[2].window, (ScreenRect{0, 0, 1920, 1080}));
  EXPECT_EQ(seen[2].pictures, (std::vector<ScreenRect>{{0, 0, 1920, 1080}}));
}

// ---- The keyboard -------------------------------------------------------------------------------

struct ForegroundCase {
  const char* name;
  bool refused;  // the system refuses this background program's plain request
};

void PrintTo(const ForegroundCase& c, std::ostream* out) { *out << c.name; }

class CoverKeyboard : public SimTest, public ::testing::WithParamInterface<ForegroundCase> {};

// Another program holds the foreground when the cover comes and takes it back later: the cover
// ends up with the foreground and the focus both times, and never leaves its input joined.
TEST_P(CoverKeyboard, CoverTakesForegroundAndFocus) {
  sim::refuseForegroundRequests(GetParam().refused);
  bool atOpening = false, afterIntruder = false, joinedInside = true;
  withLockWindowOpen([&] {
    atOpening = sim::lockWindowHasKeyboard();
    sim::giveForegroundToOtherProgram();  // Alt+Tab, or a program that pops up a window
    sim::advance(kJoinIntervalMs);  // the join made at the opening may be tried again
    sim::tickLockWindow();
    platform::dispatchPendingMessages();
    afterIntruder = sim::lockWindowHasKeyboard();
    joinedInside = sim::inputJoined();
  });
  EXPECT_TRUE(atOpening);
  EXPECT_TRUE(afterIntruder);
  EXPECT_FALSE(joinedInside);
  EXPECT_FALSE(sim::inputJoined());
  EXPECT_FALSE(sim::lockWindowHasKeyboard()) << "the closed cover still counts as holding it";
}

INSTANTIATE_TEST_SUITE_P(Foreground, CoverKeyboard,
                         ::testing::Values(ForegroundCase{"Granted", false},
                                           ForegroundCase{"Refused", true}),
                         [](const ::testing::TestParamInfo<ForegroundCase>& info) {
                           return std::string(info.param.name);
                         });

// While the cover holds the keyboard its ticks ask for nothing.
TEST_F(SimTest, CoverHoldingKeyboardAsksNothingMore) {
  int requestsAfterOpening = -1, requestsAfterTicks = -1;
  withLockWindowOpen([&] {
    requestsAfterOpening = sim::foregroundRequests();
    for (int i = 0; i < 5; ++i) sim::tickLockWindow();
    platform::dispatchPendingMessages();
    requestsAfterTicks = sim::foregroundRequests();
  });
  EXPECT_EQ(requestsAfterOpening, 1);
  EXPECT_EQ(requestsAfterTicks, 1);
}

// Each tick that finds the cover on top with the keyboard does nothing more; one that finds a
// window above it or the foreground elsewhere puts it back on top with the keyboard at once,
// and the ticks after that are quiet again.
struct CoverTickCase {
  const char* name;
  bool windowAbove, foregroundElsewhere;
  int raises, foregroundRequests;  // by the five ticks
};

void PrintTo(const CoverTickCase& c, std::ostream* out) { *out << c.name; }

class CoverTick : public SimTest, public ::testing::WithParamInterface<CoverTickCase> {};

TEST_P(CoverTick, RaisesOnlyWhenSomethingCameAboveOrTookTheKeyboard) {
  const CoverTickCase& c = GetParam();
  int raises = -1, requests = -1;
  bool onTopAfterOneTick = false, keyboardAfterOneTick = false;
  withLockWindowOpen([&] {
    const int raisesBefore = sim::lockWindowRaises(), requestsBefore = sim::foregroundRequests();
    if (c.windowAbove) sim::putWindowAboveCover();
    if (c.foregroundElsewhere) sim::giveForegroundToOtherProgram();
    sim::tickLockWindow();
    platform::dispatchPendingMessages();
    onTopAfterOneTick = platform::lockWindowOnTop();
    keyboardAfterOneTick = sim::lockWindowHasKeyboard();
    for (int i = 0; i < 4; ++i) sim::tickLockWindow();
    platform::dispatchPendingMessages();
    raises = sim::lockWindowRaises() - raisesBefore;
    requests = sim::foregroundRequests() - requestsBefore;
  });
  EXPECT_TRUE(onTopAfterOneTick);
  EXPECT_TRUE(keyboardAfterOneTick);
  EXPECT_EQ(raises, c.raises);
  EXPECT_EQ(requests, c.foregroundRequests);
}

INSTANTIATE_TEST_SUITE_P(
    , CoverTick,
    ::testing::Values(CoverTickCase{"NothingAbove", false, false, 0, 0},
                      CoverTickCase{"WindowAbove", true, false, 1, 0},
                      CoverTickCase{"ForegroundElsewhere", false, true, 1, 1},
                      CoverTickCase{"Both", true, true, 1, 1}),
    [](const ::testing::TestParamInfo<CoverTickCase>& info) {
      return std::string(info.param.name);
    });

// ---- Joining input: at most every 500 ms, never with a hung thread ---------------------------

struct JoinDueCase {
  const char* name;
  std::uint32_t now;
  bool attemptedBefore;
  std::uint32_t last;
  bool due;
};

void PrintTo(const JoinDueCase& c, std::ostream* out) { *out << c.name; }

class JoinRule : public ::testing::TestWithParam<JoinDueCase> {};

TEST_P(JoinRule, AtMostEveryInterval) {
  EXPECT_EQ(joinAttemptDue(GetParam().now, GetParam().attemptedBefore, GetParam().last),
            GetParam().due);
}

INSTANTIATE_TEST_SUITE_P(
    Times, JoinRule,
    ::testing::Values(JoinDueCase{"First", 7, false, 0, true},
                      JoinDueCase{"TenMillisecondsLater", 1010, true, 1000, false},
                      JoinDueCase{"JustBefore", 1499, true, 1000, false},
                      JoinDueCase{"AtTheInterval", 1500, true, 1000, true},
                      JoinDueCase{"AcrossTheWrap", 200, true, 0xFFFFFF00u, false},
                      JoinDueCase{"LongAfterAcrossTheWrap", 300, true, 0xFFFFFF00u, true}),
    [](const ::testing::TestParamInfo<JoinDueCase>& info) { return std::string(info.param.name); });

// A program that takes the front again and again (a pop-up every tick): the topmost ticks go on
// every 10 ms, but the cover tries to join input at most every 500 ms.
TEST_F(SimTest, JoinAttemptedAtMostEvery500Milliseconds) {
  sim::refuseForegroundRequests(true);
  const std::uint32_t opened = sim::now();
  withLockWindowOpen([&] {
    for (int tick = 1; tick <= 120; ++tick) {
      sim::giveForegroundToOtherProgram();
      sim::advance(10);
      sim::tickLockWindow();
      platform::dispatchPendingMessages();
    }
  });
  std::vector<std::uint32_t> since;
  for (std::uint32_t at : sim::joinAttempts()) since.push_back(at - opened);
  // At the opening, then at the first 10 ms tick 500 ms or more after the last attempt (the
  // ticks fall 1 ms after each ten).
  EXPECT_EQ(since, (std::vector<std::uint32_t>{0, 501, 1001}));
}

// The program in front hangs: the cover never joins input with it (the simulated platform
// reports a join with a hung thread as a violation) and keeps ticking; once the program
// answers again the cover takes the keyboard within the join interval.
TEST_F(SimTest, HungForegroundIsNeverJoined) {
  sim::refuseForegroundRequests(true);
  sim::setForegroundHung(true);
  bool keyboardWhileHung = true, keyboardAfter = false;
  std::uint32_t recoveredAt = 0, tookAt = 0;
  withLockWindowOpen([&] {
    for (int tick = 1; tick <= 100; ++tick) {
      sim::advance(10);
      sim::tickLockWindow();
      platform::dispatchPendingMessages();
    }
    keyboardWhileHung = sim::lockWindowHasKeyboard();
    sim::setForegroundHung(false);
    recoveredAt = sim::now();
    for (int tick = 1; tick <= 60 && !keyboardAfter; ++tick) {
      sim::advance(10);
      sim::tickLockWindow();
      platform::dispatchPendingMessages();
      keyboardAfter = sim::lockWindowHasKeyboard();
      tookAt = sim::now();
    }
  });
  EXPECT_FALSE(keyboardWhileHung);
  EXPECT_TRUE(keyboardAfter);
  EXPECT_LE(tookAt - recoveredAt, kJoinIntervalMs);
  EXPECT_FALSE(sim::inputJoined());
}

}  // namespace
