// The built VantrelCheck.exe under Wine: it runs in a folder of its own with its input closed
// and no console, and must end by itself; its report (VantrelCheck.txt) must hold the lines the
// report's own functions make from what the program's decision functions give for this desk.
// No test restates a line's text: each expected line comes from check/report.h.
//
//   VantrelCheckProgram.*    the passive report; "睡眠" on each kind of PC (a stand-in
//                            powrprof.dll in this run's prefix; ctest win_check)
//   VantrelCheckCover.*      the cover's read-back on two monitors (ctest win_check_two_monitors)
//   VantrelCheckOnTheDesk.*  echoes to namespace test hosts and a read-only folder, prepared by
//                            the e2e scenario check_desk.sh, which names them in the environment
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/report.h"
#include "monitor/desk.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"
#include "ui/lock_cover.h"

namespace {

constexpr DWORD kEndsWithinMs = 60000;

std::wstring moduleFolder() {
  wchar_t path[MAX_PATH * 4];
  std::wstring module(path, GetModuleFileNameW(nullptr, path, MAX_PATH * 4));
  return module.substr(0, module.rfind(L'\\'));
}

// VantrelCheck.exe of the same build: one directory above this test program.
std::wstring builtCheck() {
  const std::wstring tests = moduleFolder();
  return tests.substr(0, tests.rfind(L'\\')) + L"\\VantrelCheck.exe";
}

std::wstring temporaryFolder() {
  wchar_t path[MAX_PATH + 1];
  std::wstring folder(path, GetTempPathW(MAX_PATH + 1, path));
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

std::wstring environment(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

std::string utf8(const std::wstring& wide) {
  std::string text(wide.size() * 3, '\0');
  text.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                  text.data(), static_cast<int>(text.size()), nullptr, nullptr));
  return text;
}

void writeFile(const std::wstring& path, const std::string& contents) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  CloseHandle(file);
}

std::string readFile(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string contents(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr);
  CloseHandle(file);
  contents.resize(read);
  return contents;
}

// One run of the check and what it left.
struct CheckRun {
  bool ended = false;
  DWORD exitCode = 0;
  DWORD elapsedMs = 0;
  std::string report;  // VantrelCheck.txt as written (UTF-8 with its byte-order mark)

  // Some line of the report holds the expected line's Chinese and its English (a line may add
  // details to both).
  bool has(const ReportLine& expected) const {
    const std::string chinese = utf8(wideFromAnsi(expected.chinese));
    const std::string english = utf8(wideFromAnsi(expected.english));
    std::size_t start = 0;
    while (start < report.size()) {
      std::size_t end = report.find("\r\n", start);
      if (end == std::string::npos) end = report.size();
      const std::string line = report.substr(start, end - start);
      if (line.find(chinese) != std::string::npos && line.find(english) != std::string::npos)
        return true;
      start = end + 2;
    }
    return false;
  }
};

std::ostream& operator<<(std::ostream& out, const CheckRun& run) {
  return out << "VantrelCheck.txt:\n" << run.report;
}

// Runs the check in folder (which holds it) with arguments, with its input closed and no
// console; reads the report from reportFolder (the folder, unless it cannot be written).
CheckRun runCheck(const std::wstring& folder, const std::wstring& arguments,
                  const std::wstring& reportFolder = std::wstring()) {
  CheckRun run;
  const std::wstring reportPath =
      (reportFolder.empty() ? folder : reportFolder) + L"\\VantrelCheck.txt";
  DeleteFileW(reportPath.c_str());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  CloseHandle(writeEnd);  // closed input: the first read ends it
  HANDLE output =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + folder + L"\\VantrelCheck.exe\" " + arguments;
  const DWORD start = GetTickCount();
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                     folder.c_str(), &startup, &process)) {
    run.ended = WaitForSingleObject(process.hProcess, kEndsWithinMs) == WAIT_OBJECT_0;
    run.elapsedMs = GetTickCount() - start;
    if (!run.ended) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  CloseHandle(output);
  run.report = readFile(reportPath);
  return run;
}

// A fresh folder with the built check and the settings files (no SG.jpg: a black cover).
std::wstring checkFolder(const std::string& address) {
  static int made = 0;
  const std::wstring folder = temporaryFolder() + L"\\vantrel-check-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++made);
  CreateDirectoryW(folder.c_str(), nullptr);
  CopyFileW(builtCheck().c_str(), (folder + L"\\VantrelCheck.exe").c_str(), FALSE);
  writeFile(folder + L"\\ip.ini", address);
  writeFile(folder + L"\\zq.ini", "2");
  writeFile(folder + L"\\cs.ini", "4");
  return folder;
}

// ---- The passive report ------------------------------------------------------------------------

TEST(VantrelCheckProgram, PassiveReportEndsByItselfWithItsInputClosed) {
  const CheckRun run = runCheck(checkFolder("127.0.0.1"), L"");
  ASSERT_TRUE(run.ended) << "still running after " << kEndsWithinMs << " ms";
  std::printf("passive report: %lu ms from start to end\n", run.elapsedMs);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.report.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no UTF-8 byte-order mark";
  // What the program's own functions give on this desk, seen from this process.
  EXPECT_TRUE(run.has(
      sleepPathLine(sleepPath(platform::powerCapabilities(), platform::inConsoleSession()))))
      << run;
  const std::vector<platform::ScreenRect> monitors = platform::monitorRects();
  const CoverLayout layout = currentCoverLayout();
  EXPECT_TRUE(run.has(coverLayoutLine(layout, monitors.size(),
                                      uncoveredMonitors(monitors, picturesOnScreen(layout)))))
      << run;
  EXPECT_TRUE(run.has(echoVerdictLine(EchoVerdict::ThePhone, "127.0.0.1"))) << run;
  EXPECT_TRUE(run.has(folderWriteLine(true))) << run;
}

// ---- "睡眠" on each kind of PC, through a stand-in powrprof.dll ------------------------------

struct StandInPc {
  const wchar_t* name;  // VANTREL_STANDIN_PC
  platform::PowerCapabilities reported;
  bool callRefused;
};

void PrintTo(const StandInPc& pc, std::ostream* out) { *out << utf8(pc.name); }

// Puts the stand-in over the prefix's powrprof.dll for the fixture's life and has Wine load it,
// for VantrelCheck.exe alone, as the native library it is (Wine's per-program DLL overrides);
// the check loads it from the system directory as the program would.
constexpr wchar_t kCheckOverrides[] =
    L"Software\\Wine\\AppDefaults\\VantrelCheck.exe\\DllOverrides";

class VantrelCheckProgramOnEachPc : public testing::TestWithParam<StandInPc> {
 protected:
  void SetUp() override {
    wchar_t system[MAX_PATH];
    system_ = std::wstring(system, GetSystemDirectoryW(system, MAX_PATH)) + L"\\powrprof.dll";
    saved_ = system_ + L".vantrel-saved";
    ASSERT_TRUE(CopyFileW(system_.c_str(), saved_.c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileW((moduleFolder() + L"\\standin\\powrprof.dll").c_str(), system_.c_str(), FALSE));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kCheckOverrides, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t native[] = L"native";
    RegSetValueExW(key, L"powrprof", 0, REG_SZ, reinterpret_cast<const BYTE*>(native),
                   sizeof native);
    RegCloseKey(key);
    SetEnvironmentVariableW(L"VANTREL_STANDIN_PC", GetParam().name);
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"VANTREL_STANDIN_PC", nullptr);
    RegDeleteKeyW(HKEY_CURRENT_USER, kCheckOverrides);
    if (!saved_.empty()) MoveFileExW(saved_.c_str(), system_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  std::wstring system_, saved_;
};

TEST_P(VantrelCheckProgramOnEachPc, NamesThePathOfThisKindOfPcAndTakesIt) {
  const StandInPc& pc = GetParam();
  const CheckRun run = runCheck(checkFolder("127.0.0.1"), L"sleep");
  ASSERT_TRUE(run.ended);
  const SleepPath path = sleepPath(pc.reported, platform::inConsoleSession());
  EXPECT_TRUE(run.has(sleepPathLine(path))) << run;
  // The sleep check: the call made (and answered at once) only on the path that makes it; a
  // refused call reported as such.
  const bool called = path == SleepPath::Suspend;
  EXPECT_EQ(run.has(sleepCallLine(false, false, 0)), !called) << run;
  EXPECT_EQ(run.has(sleepCallLine(true, false, 0)), called && pc.callRefused) << run;
}

INSTANTIATE_TEST_SUITE_P(, VantrelCheckProgramOnEachPc,
                         testing::Values(StandInPc{L"s3", {true, true, false}, false},
                                         StandInPc{L"standby", {true, false, true}, false},
                                         StandInPc{L"refused", {true, true, false}, true}),
                         [](const testing::TestParamInfo<StandInPc>& info) {
                           return utf8(info.param.name);
                         });

// ---- The cover read back on the desk it runs on -----------------------------------------------

TEST(VantrelCheckCover, ReadsBackEveryMonitorCoveredByItsOwnPicture) {
  const std::vector<platform::ScreenRect> monitors = platform::monitorRects();
  if (environment(L"VANTREL_TWO_MONITORS") == L"1") {
    ASSERT_EQ(monitors.size(), 2u);
  }
  const std::wstring folder = checkFolder("127.0.0.1");
  const CheckRun run = runCheck(folder, L"cover");
  ASSERT_TRUE(run.ended);
  // Each monitor exactly under a picture box of its own.
  for (std::size_t i = 0; i < monitors.size(); ++i)
    EXPECT_TRUE(run.has(coverReadBackLine(i, monitors[i], &monitors[i]))) << run;
}

// ---- Echoes and a read-only folder, prepared by the e2e scenario check_desk -------------------

TEST(VantrelCheckOnTheDesk, EchoLineForEachKindOfHost) {
  const std::string answering = utf8(environment(L"VANTREL_CHECK_ANSWERING"));
  const std::string silent = utf8(environment(L"VANTREL_CHECK_SILENT"));
  const std::string group = utf8(environment(L"VANTREL_CHECK_GROUP"));
  if (answering.empty()) GTEST_SKIP() << "run by tests/e2e/check_desk.sh";
  const struct {
    std::string address;
    EchoVerdict verdict;
    std::string from;
  } hosts[] = {{answering, EchoVerdict::ThePhone, answering},
               {silent, EchoVerdict::NoReply, "-"},
               // The group's member answers from its own address.
               {group, EchoVerdict::OtherAddress, answering}};
  for (const auto& host : hosts) {
    const CheckRun run = runCheck(checkFolder(host.address), L"");
    ASSERT_TRUE(run.ended) << host.address;
    EXPECT_TRUE(run.has(echoVerdictLine(host.verdict, host.from))) << host.address << "\n" << run;
  }
}

TEST(VantrelCheckOnTheDesk, ReadOnlyFolderSendsTheReportToTheTemporaryFolder) {
  const std::wstring folder = environment(L"VANTREL_CHECK_READ_ONLY");
  if (folder.empty()) GTEST_SKIP() << "run by tests/e2e/check_desk.sh";
  const CheckRun run = runCheck(folder, L"", temporaryFolder());
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.has(folderWriteLine(false))) << run;
  EXPECT_TRUE(
      run.has(reportPlaceLine(ansiFromWide(temporaryFolder() + L"\\VantrelCheck.txt"), true)))
      << run;
}

}  // namespace
