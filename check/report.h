// The desk check's report (VantrelCheck.exe): what Vantrel itself would read and do on this
// PC, one line per fact, in Simplified Chinese (code page 936) with the English beside it.
// The lines come from the program's own decision functions and readers, fed by the same
// platform calls the program makes; what only the Windows check asks the system for (its
// version, the session's number, the folder's place) arrives as plain facts.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/desk.h"
#include "platform/platform.h"
#include "text/text.h"
#include "ui/lock_cover.h"

struct ReportLine {
  Text chinese;
  Text english;
};
using Report = std::vector<ReportLine>;

// The line as shown and written: the Chinese, then the English.
Text lineText(const ReportLine& line);
// The line with a detail added in both languages (numbers, an error code).
ReportLine withDetail(ReportLine line, const Text& detail);

// ---- Facts only the Windows side can read ---------------------------------------------------

struct WindowsFacts {
  std::uint32_t major = 0, minor = 0, build = 0;
  bool wow64 = false;  // a 32-bit program on 64-bit Windows
};
struct PowerDetails {  // SYSTEM_POWER_CAPABILITIES, as far as sleep goes
  bool known = false;
  bool s1 = false, s2 = false, s3 = false, hibernation = false, aoac = false;
};
struct SessionFacts {
  std::uint32_t ownId = 0;
  std::uint32_t consoleId = 0;  // 0xFFFFFFFF: none attached
  bool remote = false;          // SM_REMOTESESSION
};
struct NotificationFacts {
  bool session = false;        // WTSRegisterSessionNotification took a window
  bool suspendResume = false;  // RegisterSuspendResumeNotification took a window
  bool perMonitorDpi = false;  // a per-monitor DPI awareness context exists
};
struct MonitorFacts {
  platform::ScreenRect rect;  // physical pixels
  std::uint32_t dpi = 0;      // 0: not known (96 is 100 %)
};
struct FolderFacts {
  Text path;
  bool writable = false;
  std::uint32_t writeError = 0;  // GetLastError of the trial write
  bool underProgramFiles = false;
  bool representableIn936 = true;
};
struct Subnet {
  std::uint32_t address = 0, mask = 0;  // host order
};

// ---- Pure rules of the check ----------------------------------------------------------------

// The first of rects that contains the monitor entirely, or null.
const platform::ScreenRect* coveringRectangle(const platform::ScreenRect& monitor,
                                              const std::vector<platform::ScreenRect>& rects);
// The monitors (by index) that no single rectangle of covering contains entirely.
std::vector<std::size_t> uncoveredMonitors(const std::vector<platform::ScreenRect>& monitors,
                                           const std::vector<platform::ScreenRect>& covering);
// The layout's pictures in screen coordinates.
std::vector<platform::ScreenRect> picturesOnScreen(const CoverLayout& layout);
// True when dotted lies in one of the subnets (a subnet of mask 0 or 0xFFFFFFFF counts not).
bool onOwnSubnet(const Text& dotted, const std::vector<Subnet>& subnets);

enum class EchoVerdict { NotSent, NoReply, ErrorReply, OtherAddress, ThePhone };
// What the probe makes of this echo (platform::sendEcho's reply to destination).
EchoVerdict echoVerdict(const platform::EchoReply& reply, const Text& destination);

// ---- Lines -----------------------------------------------------------------------------------

ReportLine titleLine(const char* version);
ReportLine windowsLine(const WindowsFacts& facts);
ReportLine powerLine(const PowerDetails& details);
ReportLine sleepPathLine(SleepPath path);
ReportLine sessionLine(const SessionFacts& facts, bool consoleSession);
ReportLine notificationsLine(const NotificationFacts& facts);
ReportLine monitorLine(std::size_t index, const MonitorFacts& monitor);
ReportLine coverLayoutLine(const CoverLayout& layout, std::size_t monitors,
                           const std::vector<std::size_t>& uncovered);
ReportLine folderWriteLine(bool writable);
ReportLine folderPlaceLine(const FolderFacts& facts);
ReportLine echoVerdictLine(EchoVerdict verdict, const Text& from);
ReportLine subnetLine(const Text& dotted, bool own);
// What Windows itself answers to an echo to 0.0.0.0 (IcmpSendEcho's count and GetLastError).
ReportLine zeroEchoLine(std::uint32_t replies, std::uint32_t error);
ReportLine runningLine(bool running);
ReportLine reportPlaceLine(const Text& path, bool inTemporaryFolder);
// A monitor against what the open cover's windows cover of it.
ReportLine coverReadBackLine(std::size_t index, const platform::ScreenRect& monitor,
                             const platform::ScreenRect* covering);
ReportLine menuLine();
// The live checks, each said before it runs.
enum class LiveCheck { Cover, Lock, Sleep };
ReportLine liveCheckIntro(LiveCheck check);
// A notification that arrived, seconds after the start of the live check.
ReportLine notificationArrivedLine(const Text& name, double seconds);
ReportLine noNotificationLine(const Text& what);
// The sleep check's outcome: the call's result (when it was made) and how long it returned
// after (the time asleep), then the phone.
ReportLine sleepCallLine(bool called, bool succeeded, double seconds);
ReportLine phoneBackLine(bool answered, double seconds);

// ---- Sections read through the platform calls the program itself makes -----------------------

// "睡眠" here: the way sleepPath gives for what the backend reports.
Report sleepSection();
// Every monitor with its scale, the cover's layout and whether it covers every pixel.
Report monitorSection(const std::vector<MonitorFacts>& monitors);
// The three settings files and SG.jpg from programDirectory, read as the program reads them.
Report settingsSection(const std::vector<platform::ScreenRect>& monitors);
// The device address saved in ip.ini as the program reads it; empty when missing or unreadable.
Text savedAddress();
// One echo to the saved address, as the probe sends it.
Report echoSection(const std::vector<Subnet>& subnets);
