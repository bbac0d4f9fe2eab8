// The desk check's own rules: whether the cover's layout leaves a pixel of some monitor bare
// (fed with the layout the cover itself makes for each kind of desk), whether an address is on
// this computer's subnet, and what the probe makes of an echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/report.h"
#include "monitor/probe.h"

using platform::ScreenRect;

namespace {

struct DeskCase {
  const char* name;
  int primaryWidth, primaryHeight;  // as the cover's thread reads the primary screen
  std::vector<ScreenRect> monitors;
  bool listFailed;  // the cover got no monitor list, only the primary screen's size
  std::vector<std::size_t> uncovered;
  friend void PrintTo(const DeskCase& c, std::ostream* os) { *os << c.name; }
};

class CoverOnEachDesk : public ::testing::TestWithParam<DeskCase> {};

TEST_P(CoverOnEachDesk, TheCheckFindsTheMonitorsTheLayoutLeavesBare) {
  const DeskCase& c = GetParam();
  const CoverLayout layout = coverLayout(c.primaryWidth, c.primaryHeight,
                                         c.listFailed ? std::vector<ScreenRect>{} : c.monitors);
  EXPECT_EQ(uncoveredMonitors(c.monitors, picturesOnScreen(layout)), c.uncovered);
}

INSTANTIATE_TEST_SUITE_P(
    , CoverOnEachDesk,
    ::testing::Values(
        DeskCase{"OneMonitor", 1920, 1080, {{0, 0, 1920, 1080}}, false, {}},
        DeskCase{"SecondOnTheLeftAtAnotherScale",
                 2880,
                 1620,
                 {{0, 0, 2880, 1620}, {-1920, 200, 0, 1280}},
                 false,
                 {}},
        DeskCase{"StackedAbove", 1920, 1080, {{0, 0, 1920, 1080}, {0, -1440, 2560, 0}}, false, {}},
        DeskCase{"Mirrored", 1920, 1080, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, false, {}},
        // The primary screen's size read scaled down (a monitor at 150 %): the primary's own
        // rectangle gets a picture of its own, so nothing is left bare.
        DeskCase{"PrimarySizeReadScaledDown",
                 1920,
                 1080,
                 {{0, 0, 2880, 1620}, {2880, 0, 4800, 1080}},
                 false,
                 {}},
        // Without the list the cover knows the primary screen alone: the second monitor is bare.
        DeskCase{"MonitorListFailed",
                 1920,
                 1080,
                 {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
                 true,
                 {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckRules, OwnSubnet) {
  const std::vector<Subnet> subnets = {
      {0xC0A80105u, 0xFFFFFF00u},  // 192.168.1.5/24
      {0x0A000001u, 0xFFFFFFFFu},  // a /32 point-to-point link names no neighbours
      {0xAC100001u, 0u},           // a mask of 0 would take in every address
  };
  EXPECT_TRUE(onOwnSubnet("192.168.1.77", subnets));
  EXPECT_FALSE(onOwnSubnet("192.168.2.77", subnets));
  EXPECT_FALSE(onOwnSubnet("10.0.0.1", subnets));
  EXPECT_FALSE(onOwnSubnet("8.8.8.8", subnets));
  EXPECT_FALSE(onOwnSubnet("192.168.1", subnets));
  EXPECT_FALSE(onOwnSubnet("", subnets));
}

TEST(CheckRules, EchoVerdictAgreesWithTheProbe) {
  const Text phone = "192.168.1.20";
  const struct {
    platform::EchoReply reply;
    EchoVerdict verdict;
  } cases[] = {
      {{1, 0, 3, phone}, EchoVerdict::ThePhone},
      {{0, 11010, 0, ""}, EchoVerdict::NoReply},
      {{1, 11003, 0, "192.168.1.1"}, EchoVerdict::ErrorReply},  // a router: host unreachable
      {{1, 0, 2, "192.168.1.30"}, EchoVerdict::OtherAddress},   // a group's member answering
  };
  for (const auto& c : cases) {
    EXPECT_EQ(echoVerdict(c.reply, phone), c.verdict) << c.reply.from;
    EXPECT_EQ(c.verdict == EchoVerdict::ThePhone, isDevicesAnswer(c.reply, phone));
  }
}

}  // namespace
