// The Windows side of the desk check (VantrelCheck.exe): the facts only Windows can give, the
// live checks that use the program's real cover, lock and sleep, and the report's output to
// the console and to VantrelCheck.txt.
#pragma once

#include <string>
#include <vector>

#include "check/report.h"
#include "platform/win32/win32_internal.h"

// A function of a system library bound by name (null when this Windows lacks it).
template <typename Fn>
Fn systemProc(const char* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(findProc(library, name)));
}

// ---- facts.cpp ----------------------------------------------------------------------------------

WindowsFacts windowsFacts();
PowerDetails powerDetails();
SessionFacts sessionFacts();
NotificationFacts notificationFacts();
// Every monitor in physical pixels, in the order platform::monitorRects lists them.
std::vector<MonitorFacts> monitorFacts();
// The program's folder (GetModuleFileNameW); writable is tried with a file that is removed.
FolderFacts folderFacts(const std::wstring& folder);
std::vector<Subnet> ownSubnets();
ReportLine zeroEcho();
// A Vantrel main window exists in this session.
bool vantrelRunning();

// ---- output.cpp -------------------------------------------------------------------------------

// The report so far, shown on the console (or standard output) line by line as it grows and
// written whole to its file each time write() is called.
class ReportOutput {
 public:
  void add(const ReportLine& line);
  void add(const Report& lines);
  // Chooses the file: VantrelCheck.txt in folder when it can be written there, else in the
  // user's temporary folder; adds the line that says where, and writes the file.
  void place(const std::wstring& folder);
  // Writes the whole report to the file chosen by place() again.
  void write();

 private:
  Report lines_;
  std::wstring file_;
};

// True when this process is the only one attached to its console (a console window of its
// own: started by a double click), so a key may be awaited.
bool ownsConsoleAlone();
// The next key typed into the console, lower-cased; 0 when input has ended or is no console.
wchar_t readKey();

// ---- live.cpp ---------------------------------------------------------------------------------

// Each says first what it does, then does it and reports.
void coverCheck(ReportOutput& out);
void lockCheck(ReportOutput& out);
void sleepCheck(ReportOutput& out);
