// The main window's handlers and the monitor timer's period rule.
// The controls themselves live in the platform backend; the settings live in the controls.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text.h"
#include "ui/settings_files.h"

constexpr std::uint32_t kTrayIconId = 100;
constexpr std::uint32_t kTrayCallback = 0x8064;  // WM_APP + 100
extern const char* const kTrayTip;               // "Vantrel"
extern const char* const kMessageCaption;        // "信息："
extern const char* const kSetupPrompt;
extern const char* const kAddressNotFound;       // "Windows 找不到此IP"
extern const char* const kSettingsNotSaved;      // the settings cannot be saved in this folder

// Tray notification kinds as the backend reports them.
constexpr int kTrayLeftButtonUp = 1;
constexpr int kTrayLeftDoubleClick = 2;
constexpr int kTrayRightButtonUp = 3;
constexpr int kKeyEnter = 13;

bool onCloseRequest();  // false: the close is refused
void onTrayEvent(int kind);
// Another start of the program from the same directory asks this one to show itself.
void onShowRequest();
void onPeriodTextChanged();
void onThresholdTextChanged();
void onSetupAddressKeyDown(int keyCode);
void confirmDeviceAddress();

// Period of 时钟1 in milliseconds, 0 while stopped.
std::int32_t monitorTimerPeriod();
// The timer's period rule: negative counts as 0, an unchanged value changes nothing,
// otherwise stop and, above 0, start again with the new period.
void setTimerPeriod(std::int32_t periodMs);
// Milliseconds from now until the next tick of a timer started at startedAt with periodMs
// (1 to periodMs; tick counts wrap).
std::uint32_t msUntilNextTick(std::uint32_t startedAt, std::uint32_t periodMs, std::uint32_t now);
// textToInteger(text) × 1000 ms, cut to its low 32 bits and read as a signed value.
std::int32_t periodMsFromText(const Text& text);
// periodMsFromText(编辑框2).
std::int32_t periodFromBox();
// The threshold a text gives: textToInteger(text), a negative one counting as 0.
std::int32_t thresholdFromText(const Text& text);
// Period ← periodFromBox(), by the period rule.
void setMonitorPeriod();
// Monitoring begins (a start-up probe was answered or an address confirmed): the timer is armed
// from the period box, and from then on a positive period typed while it is off arms it at once.
void startMonitoring();
// Resets the window-side state kept by the core (for tests).
void resetMainWindowState();

// A message box with the caption "信息：" that comes to the front; extraStyle is added to it.
void showInfoMessage(const Text& text, std::uint32_t extraStyle = 0);
