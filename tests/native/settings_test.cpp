// The main window's handlers: settings files, the confirm handler, tray and close, and the
// monitor timer's period rule.
#include <filesystem>
#include <string>

#include "expected_texts.h"
#include "period_texts.h"
#include "sim_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The main window with the setup panel open, as when no address is saved.
class SetupPanel : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    createWindow();
    platform::setMainWindowVisible(true);
    platform::setControlVisible(Control::分组框5, true);
  }
};

}  // namespace

struct ConfirmCase {
  const char* name;
  Text typed;
  sim::Device device;  // of kPhone
  const char* message;  // the box shown, or null when the address is accepted
  std::size_t echoes;
  friend void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }
};

class ConfirmAddress : public SetupPanel, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmAddress, AcceptsOnlyAnAnsweringDevice) {
  const ConfirmCase& c = GetParam();
  sim::setDevice(kPhone, c.device);
  sim::setHostName("phone.example", kPhone);
  sim::writeFile("zq.ini", "10");
  platform::setControlText(Control::编辑框1, "127.0.0.9");
  platform::setControlText(Control::编辑框4, c.typed);

  confirmDeviceAddress();

  EXPECT_EQ(sim::echoes().size(), c.echoes);
  if (c.message != nullptr) {
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    EXPECT_EQ(sim::messageBoxes()[0].text, c.message);
    EXPECT_EQ(sim::messageBoxes()[0].caption, kExpectedCaption);
    // Both come to the front; the prompt, which appears while the user works elsewhere, also
    // stays on top.
    const std::uint32_t inFront =
        platform::kMbOk | platform::kMbTaskModal | platform::kMbSetForeground;
    const bool prompt = c.message == std::string(kExpectedSetupPrompt);
    EXPECT_EQ(sim::messageBoxes()[0].style, prompt ? inFront | platform::kMbTopmost : inFront);
    EXPECT_TRUE(platform::controlVisible(Control::分组框5));
    EXPECT_EQ(platform::controlText(Control::编辑框1), "127.0.0.9");
    EXPECT_THAT(sim::fileWrites(), IsEmpty());
    EXPECT_FALSE(sim::timerRunning());
    return;
  }
  EXPECT_THAT(sim::messageBoxes(), IsEmpty());
  EXPECT_EQ(sim::echoes()[0].destination, kPhone);
  // Saved and shown as typed, blanks included.
  EXPECT_EQ(sim::fileContents("ip.ini"), c.typed);
  EXPECT_EQ(platform::controlText(Control::编辑框1), c.typed);
  EXPECT_FALSE(platform::controlVisible(Control::分组框5));
  EXPECT_THAT(sim::writesOf("zq.ini"), ElementsAre("2", "2"));
  EXPECT_THAT(sim::writesOf("cs.ini"), ElementsAre("4", "4"));
  EXPECT_EQ(sim::timerPeriod(), 2000u);
  EXPECT_TRUE(platform::mainWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(
    , ConfirmAddress,
    ::testing::Values(
        ConfirmCase{"EmptyBoxPrompts", "", answering(), kExpectedSetupPrompt, 0},
        ConfirmCase{"BlanksAreNotFoundAndNotProbed", "   ", answering(), kExpectedAddressNotFound, 0},
        ConfirmCase{"SilentDeviceIsNotFound", kPhone, silent(), kExpectedAddressNotFound, 1},
        ConfirmCase{"UnreachableReportIsNotFound", kPhone, unreachableReport(),
                    kExpectedAddressNotFound, 1},
        ConfirmCase{"AnswerUnderOneMillisecondIsAccepted", kPhone, answering(0), nullptr, 1},
        ConfirmCase{"BlanksAroundAreKeptInTheFile", " " + kPhone + " ", answering(), nullptr, 1},
        ConfirmCase{"HostNameIsAcceptedAsTyped", "phone.example", answering(), nullptr, 1},
        ConfirmCase{"AddressOf100BytesIsRefused", std::string(100, 'a'), answering(),
                    kExpectedAddressNotFound, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPanel, EnterInTheSetupBoxConfirmsAndOtherKeysDoNot) {
  sim::setDevice(kPhone, answering());
  ASSERT_TRUE(sim::typeText(Control::编辑框4, kPhone));  // keystrokes, no Enter among them
  EXPECT_THAT(sim::echoes(), IsEmpty());
  sim::pressKey(Control::编辑框4, 'A');
  EXPECT_THAT(sim::echoes(), IsEmpty());
  sim::pressKey(Control::编辑框4, kKeyEnter);
  EXPECT_EQ(sim::echoes().size(), 1u);
  EXPECT_EQ(sim::fileContents("ip.ini"), kPhone);
}

TEST_F(SetupPanel, ConfirmWithTheButton) {
  sim::setDevice(kPhone, answering());
  sim::typeText(Control::编辑框4, kPhone);
  ASSERT_TRUE(sim::clickConfirm());
  EXPECT_EQ(sim::fileContents("ip.ini"), kPhone);
}

class Settings : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    showSettings();
  }
};

TEST_F(Settings, EveryKeystrokeRewritesItsFile) {
  ASSERT_TRUE(sim::typeText(Control::编辑框2, "15"));
  sim::pressBackspace(Control::编辑框2, 2);
  EXPECT_THAT(sim::writesOf("zq.ini"), ElementsAre("1", "15", "1", ""));
  EXPECT_TRUE(sim::fileExists("zq.ini"));
  EXPECT_EQ(sim::fileContents("zq.ini"), "");

  // A double-byte character is one keystroke; letters are saved as they stand.
  sim::typeText(Control::编辑框3, "\xA3\xB3x");  // "３x"
  EXPECT_THAT(sim::writesOf("cs.ini"), ElementsAre("\xA3\xB3", "\xA3\xB3x"));
  EXPECT_THAT(sim::writesOf("ip.ini"), IsEmpty());
}

TEST_F(Settings, SettingABoxFromTheProgramWritesOnceEvenWhenUnchanged) {
  platform::setControlText(Control::编辑框3, "4");
  platform::setControlText(Control::编辑框3, "4");
  EXPECT_THAT(sim::writesOf("cs.ini"), ElementsAre("4", "4"));
}

TEST_F(Settings, AFailedWriteIsIgnoredAndTheBoxKeepsItsText) {
  sim::writeFile("zq.ini", "7");
  sim::failWritesTo("zq.ini", true);
  sim::typeText(Control::编辑框2, "9");
  EXPECT_EQ(platform::controlText(Control::编辑框2), "9");
  EXPECT_EQ(sim::fileContents("zq.ini"), "7");
}

// A folder the user cannot write (Program Files, a read-only share, Controlled Folder Access):
// the confirmed address is monitored for this run, and the user is told once that the next
// start will not know it; a period or threshold typed later that cannot be saved either is
// not said again.
TEST_F(SetupPanel, AConfirmThatCannotBeSavedIsSaidOnceAndMonitoringGoesOn) {
  for (const char* file : {"ip.ini", "zq.ini", "cs.ini"}) sim::failWritesTo(file, true);
  sim::setDevice(kPhone, answering());
  sim::typeText(Control::编辑框4, kPhone);
  ASSERT_TRUE(sim::clickConfirm());

  ASSERT_EQ(sim::messageBoxes().size(), 1u);
  EXPECT_EQ(sim::messageBoxes()[0].text, kExpectedSettingsNotSaved);
  EXPECT_EQ(sim::messageBoxes()[0].caption, kExpectedCaption);
  EXPECT_FALSE(sim::fileExists("ip.ini"));
  EXPECT_FALSE(platform::controlVisible(Control::分组框5));
  EXPECT_EQ(platform::controlText(Control::编辑框1), kPhone);
  // Monitoring was running before the box went up, and goes on.
  ASSERT_TRUE(sim::timerRunning());
  EXPECT_LE(sim::timerChanges().back().at, sim::messageBoxes()[0].shownAt);
  sim::typeText(Control::编辑框2, "5");
  sim::typeText(Control::编辑框3, "7");
  sim::runFor(4100);  // two ticks
  EXPECT_EQ(sim::messageBoxes().size(), 1u);
  EXPECT_FALSE(sim::echoes().empty());
}

struct UnsavedTyping {
  const char* name;
  std::vector<std::string> failing;  // files whose writes fail
  std::size_t boxes;
  friend void PrintTo(const UnsavedTyping& c, std::ostream* os) { *os << c.name; }
};

class SettingsTypedUnsaved : public SimTest, public ::testing::WithParamInterface<UnsavedTyping> {};

// The start-up loads the saved settings (which writes each box back to its file, failing here
// without losing anything), then the user types in both boxes, a character at a time.
TEST_P(SettingsTypedUnsaved, IsSaidOncePerRunNeverAtEveryKeystroke) {
  saveSettings(kPhone, "2", "4");
  sim::setDevice(kPhone, answering());
  for (const std::string& file : GetParam().failing) sim::failWritesTo(file, true);
  const std::uint32_t typedAt = sim::now() + 10000;
  sim::after(10000, [] {
    sim::trayNotify(kTrayLeftButtonUp);
    sim::typeText(Control::编辑框2, "15");
    sim::typeText(Control::编辑框3, "20");
    sim::pressBackspace(Control::编辑框2, 2);
  });
  runProgram(15000);
  ASSERT_EQ(sim::messageBoxes().size(), GetParam().boxes);
  if (GetParam().boxes > 0) {
    EXPECT_EQ(sim::messageBoxes()[0].text, kExpectedSettingsNotSaved);
    EXPECT_EQ(sim::messageBoxes()[0].shownAt, typedAt) << "said at the load, not at the typing";
  }
  EXPECT_TRUE(sim::timerRunning());
}

INSTANTIATE_TEST_SUITE_P(
    , SettingsTypedUnsaved,
    ::testing::Values(UnsavedTyping{"EverythingSaved", {}, 0},
                      UnsavedTyping{"PeriodNotSaved", {"zq.ini"}, 1},
                      UnsavedTyping{"ThresholdNotSaved", {"cs.ini"}, 1},
                      UnsavedTyping{"NothingSaved", {"ip.ini", "zq.ini", "cs.ini"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, CloseHidesAndIsRefusedAndOnlyALeftClickShows) {
  EXPECT_FALSE(sim::requestClose());
  EXPECT_FALSE(platform::mainWindowVisible());
  EXPECT_TRUE(sim::mainWindowCreated());
  onTrayEvent(kTrayLeftDoubleClick);
  onTrayEvent(kTrayRightButtonUp);
  EXPECT_FALSE(platform::mainWindowVisible());
  onTrayEvent(kTrayLeftButtonUp);
  EXPECT_TRUE(platform::mainWindowVisible());
  // Shown in front (and restored when minimised), not merely made visible behind the active
  // window; a second start of the program asks for the same.
  ASSERT_FALSE(sim::mainWindowVisibility().empty());
  EXPECT_TRUE(sim::mainWindowVisibility().back().toFront);
  const std::size_t changes = sim::mainWindowVisibility().size();
  onShowRequest();
  ASSERT_EQ(sim::mainWindowVisibility().size(), changes + 1);
  EXPECT_TRUE(sim::mainWindowVisibility().back().toFront);
}

// Settings files hold whatever a user or another program left in them: loading never crashes,
// and the boxes write back exactly the text that was read.
struct GarbageFile {
  const char* name;
  std::string contents;
  std::string text;  // what the box gets
  friend void PrintTo(const GarbageFile& c, std::ostream* os) { *os << c.name; }
};

class SettingsGarbage : public Settings, public ::testing::WithParamInterface<GarbageFile> {};

TEST_P(SettingsGarbage, LoadsAndWritesBackTheTextUpToTheFirstZero) {
  const GarbageFile& g = GetParam();
  saveSettings(g.contents, g.contents, g.contents);
  readSettingFile("\\ip.ini", Control::编辑框1);
  readSettingFile("\\zq.ini", Control::编辑框2);
  readSettingFile("\\cs.ini", Control::编辑框3);
  EXPECT_EQ(platform::controlText(Control::编辑框1), g.text);
  EXPECT_EQ(platform::controlText(Control::编辑框2), g.text);
  EXPECT_EQ(sim::fileContents("ip.ini"), g.contents);  // never written by loading
  EXPECT_EQ(sim::fileContents("zq.ini"), g.text);
  EXPECT_EQ(sim::fileContents("cs.ini"), g.text);
  // The program reads the values as it runs: nothing here may crash either.
  setMonitorPeriod();
  sim::clickRadio(Control::单选框6);
  checkPresence();
}

std::string everyByteButZero() {
  std::string bytes;
  for (int i = 1; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    , SettingsGarbage,
    ::testing::Values(GarbageFile{"BinaryBytes", everyByteButZero(), everyByteButZero()},
                      GarbageFile{"ZerosInside", std::string("12\0\0garbage", 11), "12"},
                      GarbageFile{"OnlyZeros", std::string(64, '\0'), ""},
                      GarbageFile{"LineBreaksStay", "5\r\n", "5\r\n"},
                      GarbageFile{"HalfADoubleByteCharacter", "3\xA3", "3\xA3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, AHugeFileIsLoadedWholeAndWrittenBackUnchanged) {
  const std::string huge(8 << 20, '9');
  sim::writeFile("cs.ini", huge);
  readSettingFile("\\cs.ini", Control::编辑框3);
  EXPECT_EQ(platform::controlText(Control::编辑框3).size(), huge.size());
  EXPECT_TRUE(sim::fileContents("cs.ini") == huge);
}

TEST_F(Settings, AnUnreadableFileGivesAnEmptyBox) {
  std::filesystem::create_directory(sim::programDir() + "/cs.ini");
  readSettingFile("\\cs.ini", Control::编辑框3);
  EXPECT_EQ(platform::controlText(Control::编辑框3), "");
}

TEST_F(Settings, AFileThatExistsButCannotBeReadIsNotWipedByTheLoad) {
  sim::writeFile("zq.ini", "7");
  sim::failReadsOf("zq.ini", true);
  const std::size_t writesBefore = sim::writesOf("zq.ini").size();
  readSettingFile("\\zq.ini", Control::编辑框2);
  EXPECT_EQ(platform::controlText(Control::编辑框2), "");
  EXPECT_EQ(sim::writesOf("zq.ini").size(), writesBefore);
  sim::failReadsOf("zq.ini", false);
  EXPECT_EQ(sim::fileContents("zq.ini"), "7");

  // Typing afterwards is the user's choice and is saved as usual.
  ASSERT_TRUE(sim::typeText(Control::编辑框2, "3"));
  EXPECT_EQ(sim::fileContents("zq.ini"), "3");
}

// setMonitorPeriod: textToInteger(编辑框2) seconds, the product cut to its low 32 bits read as
// a signed value, then the timer's rule (0 or less stops it).
struct PeriodCase {
  const char* name;
  Text box;
  std::uint32_t periodMs;  // 0: stopped
  friend void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }
};

class MonitorPeriod : public Settings, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(MonitorPeriod, FromThePeriodBox) {
  platform::setControlText(Control::编辑框2, "9");
  setMonitorPeriod();
  ASSERT_TRUE(sim::timerRunning());
  platform::setControlText(Control::编辑框2, GetParam().box);
  setMonitorPeriod();
  EXPECT_EQ(sim::timerPeriod(), GetParam().periodMs);
  EXPECT_EQ(sim::timerRunning(), GetParam().periodMs != 0);
  EXPECT_EQ(monitorTimerPeriod(), static_cast<std::int32_t>(GetParam().periodMs));
}

std::vector<PeriodCase> periodCases() {
  std::vector<PeriodCase> cases = {
      {"LeadingSpaces", "  5", 5000},
      {"FullWidthDigit", "\xA3\xB5", 5000},  // "５"
      {"TrailingLetter", "3s", 3000},
      {"Largest", "2147483", 2147483000},
      {"2To32Plus704", "4294968", 704},
  };
  for (const PeriodText& p : kNonPositivePeriods) cases.push_back({p.name, p.text, 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(, MonitorPeriod, ::testing::ValuesIn(periodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, TheTimerRuleKeepsAnUnchangedScheduleAndCountsNegativeAsZero) {
  setTimerPeriod(2000);
  sim::advance(1500);
  const std::uint32_t due = sim::timerNextDue();
  const std::size_t changes = sim::timerChanges().size();
  setTimerPeriod(2000);
  EXPECT_EQ(sim::timerNextDue(), due);
  EXPECT_EQ(sim::timerChanges().size(), changes);

  setTimerPeriod(3000);  // restarts: the next tick is one new period from now
  EXPECT_EQ(sim::timerNextDue(), sim::now() + 3000);

  setTimerPeriod(-5);
  EXPECT_FALSE(sim::timerRunning());
  EXPECT_EQ(monitorTimerPeriod(), 0);
  const std::size_t stopped = sim::timerChanges().size();
  setTimerPeriod(0);  // equal to the current (stopped) period: nothing happens
  EXPECT_EQ(sim::timerChanges().size(), stopped);
}
