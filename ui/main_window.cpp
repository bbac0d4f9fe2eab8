// The main window's handlers and the monitor timer's period rule. The controls live in the
// platform backend; the settings live in the controls.
#include "ui/main_window.h"

#include <algorithm>

#include "monitor/probe.h"

using platform::Control;

const char* const kTrayTip = "Vantrel";
// "信息："
const char* const kMessageCaption = "\xD0\xC5\xCF\xA2\xA3\xBA";
// "请输入在同一网络下设备IP\r\n\r\n推荐使用路由器的IP与MAC绑定设置\r\n\r\nWindows 用它检测你何时离开"
const char* const kSetupPrompt =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD4\xDA\xCD\xAC\xD2\xBB\xCD\xF8\xC2\xE7\xCF\xC2\xC9\xE8\xB1\xB8"
    "IP\r\n\r\n"
    "\xCD\xC6\xBC\xF6\xCA\xB9\xD3\xC3\xC2\xB7\xD3\xC9\xC6\xF7\xB5\xC4"
    "IP"
    "\xD3\xEB"
    "MAC"
    "\xB0\xF3\xB6\xA8\xC9\xE8\xD6\xC3"
    "\r\n\r\n"
    "Windows "
    "\xD3\xC3\xCB\xFC\xBC\xEC\xB2\xE2\xC4\xE3\xBA\xCE\xCA\xB1\xC0\xEB\xBF\xAA";
// "Windows 找不到此IP"
const char* const kAddressNotFound = "Windows \xD5\xD2\xB2\xBB\xB5\xBD\xB4\xCB" "IP";

// "设置无法保存在此文件夹中\r\n\r\n请把 Vantrel 文件夹移到你可以写入的位置\r\n（例如 D:\Vantrel）\r\n\r\n本次运行仍按现在的设置检测"
const char* const kSettingsNotSaved =
    "\xC9\xE8\xD6\xC3\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xD4\xDA\xB4\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0"
    "\r\n\r\n"
    "\xC7\xEB\xB0\xD1"
    " Vantrel "
    "\xCE\xC4\xBC\xFE\xBC\xD0\xD2\xC6\xB5\xBD\xC4\xE3\xBF\xC9\xD2\xD4\xD0\xB4\xC8\xEB\xB5\xC4\xCE\xBB\xD6\xC3"
    "\r\n"
    "\xA3\xA8\xC0\xFD\xC8\xE7"
    " D:\\Vantrel"
    "\xA3\xA9"
    "\r\n\r\n"
    "\xB1\xBE\xB4\xCE\xD4\xCB\xD0\xD0\xC8\xD4\xB0\xB4\xCF\xD6\xD4\xDA\xB5\xC4\xC9\xE8\xD6\xC3\xBC\xEC\xB2\xE2";

namespace {

// Period of 时钟1 as last set through the period rule; 0 while stopped.
std::int32_t currentTimerPeriod = 0;
// When 时钟1 last started: its ticks fall one period apart from then on.
std::uint32_t timerStartedAt = 0;
// True once monitoring has begun (see startMonitoring).
bool monitoringBegun = false;
// While an address is confirmed (which says so itself), a failed write is not reported by the
// text handlers.
int quietSettingWrites = 0;
// A setting that could not be saved has been reported in this run.
bool unsavedSettingsReported = false;

struct QuietSettingWrites {
  QuietSettingWrites() { ++quietSettingWrites; }
  ~QuietSettingWrites() { --quietSettingWrites; }
};

void reportUnsavedSettings() {
  unsavedSettingsReported = true;
  showInfoMessage(kSettingsNotSaved);
}

// A text handler's write failed: said once per run, not at every keystroke.
void onSettingNotSaved() {
  // A load writes back only what the file holds: nothing is lost when that fails.
  if (settingsLoading() || quietSettingWrites > 0 || unsavedSettingsReported) return;
  reportUnsavedSettings();
}

}  // namespace

bool onCloseRequest() {
  platform::setMainWindowVisible(false);
  return false;
}

void onTrayEvent(int kind) {
  // A click on the icon means the user wants the window: in front, not behind the active one.
  if (kind == kTrayLeftButtonUp) platform::showMainWindowInFront();
}

void onShowRequest() { platform::showMainWindowInFront(); }

void onPeriodTextChanged() {
  if (!writeSettingFile(kPeriodFile, Control::编辑框2)) onSettingNotSaved();
  if (!monitoringBegun) return;
  const std::int32_t periodMs = periodFromBox();
  if (periodMs <= 0) return;
  // No tick comes later than one period after the box changed: a timer that is off (monitoring
  // began with a period that is not positive) starts, and one whose next tick lies further
  // away (a long period typed on the way to a short one) starts again with the new period. A
  // timer whose next tick comes sooner keeps its schedule; that tick reads the box again.
  if (currentTimerPeriod == 0 ||
      msUntilNextTick(timerStartedAt, static_cast<std::uint32_t>(currentTimerPeriod),
                      platform::tickCount()) > static_cast<std::uint32_t>(periodMs))
    setTimerPeriod(periodMs);
}

void onThresholdTextChanged() {
  if (!writeSettingFile(kThresholdFile, Control::编辑框3)) onSettingNotSaved();
}

void onSetupAddressKeyDown(int keyCode) {
  if (keyCode == kKeyEnter) confirmDeviceAddress();
}

void confirmDeviceAddress() {
  const Text typed = platform::controlText(Control::编辑框4);
  deviceAddress = trimText(typed);
  if (typed.empty()) {
    // Shown while the user works in another program: on top of it, not behind.
    showInfoMessage(kSetupPrompt, platform::kMbTopmost);
    return;
  }
  if (!probeDevice().answered) {
    showInfoMessage(kAddressNotFound);
    return;
  }
  bool saved = true;
  {
    const QuietSettingWrites quiet;
    // The address is saved and shown as typed, blanks included; only the probe uses it trimmed.
    saved = writeSettingFile(kAddressFile, Control::编辑框4);
    platform::setControlText(Control::编辑框1, typed);
    platform::setControlVisible(Control::分组框5, false);
    // Each text change writes its file; both are then written once more with the same text.
    platform::setControlText(Control::编辑框2, "2");
    platform::setControlText(Control::编辑框3, "4");
    saved = writeSettingFile(kPeriodFile, Control::编辑框2) && saved;
    saved = writeSettingFile(kThresholdFile, Control::编辑框3) && saved;
  }
  startMonitoring();
  // Monitoring runs on the address typed for this run while the user reads that the next start
  // will not know it (a folder the user cannot write: Program Files, a read-only share).
  if (!saved) reportUnsavedSettings();
}

std::int32_t monitorTimerPeriod() { return currentTimerPeriod; }

void setTimerPeriod(std::int32_t periodMs) {
  if (periodMs < 0) periodMs = 0;
  // An unchanged period keeps the running timer on its schedule.
  if (periodMs == currentTimerPeriod) return;
  platform::stopMonitorTimer();
  currentTimerPeriod = periodMs;
  if (periodMs <= 0) return;
  timerStartedAt = platform::tickCount();
  platform::startMonitorTimer(static_cast<std::uint32_t>(periodMs));
}

std::uint32_t msUntilNextTick(std::uint32_t startedAt, std::uint32_t periodMs,
                              std::uint32_t now) {
  if (periodMs == 0) return 0;
  // Unsigned difference: right across the wrap of the tick count.
  return periodMs - (now - startedAt) % periodMs;
}

std::int32_t periodFromBox() {
  return periodMsFromText(platform::controlText(Control::编辑框2));
}

std::int32_t periodMsFromText(const Text& text) {
  const std::int64_t seconds = textToInteger(text);
  // The product always fits in 64 bits; only its low 32 bits count, read as a signed value,
  // so 2^31 ms and a little more come out negative and 2^32 + 704 ms comes out as 704 ms.
  const auto lowBits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * 1000));
  return static_cast<std::int32_t>(lowBits);
}

std::int32_t thresholdFromText(const Text& text) {
  // A negative threshold counts as 0: otherwise it would act at every tick, even while the
  // device answers (and with sleep chosen, send the computer back to sleep after every wake).
  return std::max<std::int32_t>(0, textToInteger(text));
}

void setMonitorPeriod() { setTimerPeriod(periodFromBox()); }

void startMonitoring() {
  monitoringBegun = true;
  setMonitorPeriod();
}

void resetMainWindowState() {
  currentTimerPeriod = 0;
  timerStartedAt = 0;
  monitoringBegun = false;
  unsavedSettingsReported = false;
}

void showInfoMessage(const Text& text, std::uint32_t extraStyle) {
  // No owner window: without MB_SETFOREGROUND the box of a background program opens behind
  // the active window with only a flashing taskbar button.
  platform::showMessageBox(text, kMessageCaption,
                           platform::kMbOk | platform::kMbTaskModal | platform::kMbSetForeground |
                               extraStyle);
}
