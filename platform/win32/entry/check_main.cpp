// Process entry of VantrelCheck.exe, the desk check: the passive report (a few seconds; it
// changes nothing), then the live checks asked for. From a console window of its own (a double
// click) it offers them by key until another key ends it; run from a command prompt, a script
// or with its input closed it ends by itself, after the live checks named on its command line
// ("VantrelCheck.exe cover lock sleep").
#include <windows.h>

#include <shellapi.h>

#include "app/program.h"
#include "check/report.h"
#include "platform/win32/check/check_win32.h"
#include "ui/settings_files.h"

namespace {

std::wstring programFolder() {
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  std::wstring folder(path, length < 32768 ? length : 0);
  const std::size_t slash = folder.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

void passiveReport(ReportOutput& out) {
  out.add(titleLine(kProgramVersion));
  out.add(windowsLine(windowsFacts()));
  out.add(powerLine(powerDetails()));
  out.add(sleepSection());
  out.add(sessionLine(sessionFacts(), platform::inConsoleSession()));
  out.add(notificationsLine(notificationFacts()));
  const std::vector<MonitorFacts> monitors = monitorFacts();
  out.add(monitorSection(monitors));
  const std::wstring folder = programFolder();
  const FolderFacts folderFacts = ::folderFacts(folder);
  out.add(folderPlaceLine(folderFacts));
  out.add(folderFacts.writable
              ? folderWriteLine(true)
              : withDetail(folderWriteLine(false),
                           "GetLastError " + numberToText(folderFacts.writeError)));
  std::vector<platform::ScreenRect> rects;
  for (const MonitorFacts& m : monitors) rects.push_back(m.rect);
  out.add(settingsSection(rects));
  out.add(echoSection(ownSubnets()));
  out.add(zeroEcho());
  out.add(runningLine(vantrelRunning()));
  out.place(folder);
}

bool runLiveCheck(wchar_t key, ReportOutput& out) {
  switch (key) {
    case L'c': coverCheck(out); return true;
    case L'l': lockCheck(out); return true;
    case L's': sleepCheck(out); return true;
  }
  return false;
}

}  // namespace

int main() {
  // Before anything makes Windows load a library on the program's behalf.
  restrictLibrarySearch();
  programDirectory = platform::executableDirectory();

  ReportOutput out;
  passiveReport(out);

  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; arguments && i < count; ++i) {
    const std::wstring name = arguments[i];
    runLiveCheck(name == L"cover"   ? L'c'
                 : name == L"lock"  ? L'l'
                 : name == L"sleep" ? L's'
                                    : 0,
                 out);
  }
  if (arguments) LocalFree(arguments);

  // A console window nobody else shares closes with the program: keep it up until a key.
  if (count <= 1 && ownsConsoleAlone()) {
    do out.add(menuLine());
    while (runLiveCheck(readKey(), out));
  }
  return 0;
}
