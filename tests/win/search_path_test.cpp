// Libraries and programs come from the system directory only. A library and a program named
// like system ones ("icmp.dll", "rundll32.exe") are planted beside a copy of this test program,
// which then runs one disabled case in a child process; the planted files leave a mark when
// loaded or started. Wine loads its own builtin icmp.dll whatever lies beside the program, so
// for the copy's name the test sets Wine's per-program override "icmp" = "native,builtin" (the
// registry's form of WINEDLLOVERRIDES=icmp=n,b, which a child does not inherit from a Windows
// parent): then, as on Windows, a library found first by the search order is loaded. The
// control case shows that a bare name does find the planted files, so the others prove
// something.
//
// Also here: the error message of a function that cannot be bound, in a child as well, since
// it ends the process.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/monitor.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

std::string moduleDirectory() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string directory(path, length);
  return directory.substr(0, directory.rfind('\\'));
}

bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits until every process this one started has ended (at most 20 s).
void waitForChildProcesses() {
  const DWORD self = GetCurrentProcessId();
  const DWORD start = GetTickCount();
  for (;;) {
    bool running = false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
      PROCESSENTRY32 entry{};
      entry.dwSize = sizeof entry;
      for (BOOL more = Process32First(snapshot, &entry); more;
           more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == self) running = true;
      }
      CloseHandle(snapshot);
    }
    if (!running || GetTickCount() - start > 20000) return;
    Sleep(100);
  }
}

constexpr char kPlantedProgram[] = "vantrel_planted.exe";
constexpr wchar_t kWineOverridesKey[] = L"Software\\Wine\\AppDefaults\\vantrel_planted.exe";

// Wine's load order for the planted copy: a native icmp.dll first, as Windows loads it.
void setWineOverride(bool set) {
  if (!set) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kWineOverridesKey);
    return;
  }
  HKEY key = nullptr;
  const std::wstring path = std::wstring(kWineOverridesKey) + L"\\DllOverrides";
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  const wchar_t order[] = L"native,builtin";
  RegSetValueExW(key, L"icmp", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
  RegCloseKey(key);
}

struct ChildRun {
  DWORD exitCode = 1234;
  bool icmpLoaded = false;
  bool rundll32Ran = false;
};

// Runs one disabled case of this program in a child: a copy of this program in a fresh
// directory beside the planted icmp.dll and rundll32.exe.
ChildRun runPlanted(const std::string& test) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static int runs = 0;
  const std::string directory = std::string(temp) + "vantrel-planted-" +
                                std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(++runs);
  CreateDirectoryA(directory.c_str(), nullptr);
  const std::string program = directory + "\\" + kPlantedProgram;
  const std::string source = moduleDirectory() + "\\planted\\";
  EXPECT_TRUE(CopyFileA(self, program.c_str(), FALSE));
  for (const char* name : {"icmp.dll", "rundll32.exe"})
    EXPECT_TRUE(CopyFileA((source + name).c_str(), (directory + "\\" + name).c_str(), FALSE));

  setWineOverride(true);
  std::string commandLine = "\"" + program + "\" --gtest_filter=" + test +
                            " --gtest_also_run_disabled_tests";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ChildRun run;
  const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                                      FALSE, 0, nullptr, directory.c_str(), &startup, &process);
  EXPECT_TRUE(started);
  if (started) {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 90000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  setWineOverride(false);
  run.icmpLoaded = exists(directory + "\\planted-icmp-loaded");
  run.rundll32Ran = exists(directory + "\\planted-rundll32-ran");
  for (const char* name : {kPlantedProgram, "icmp.dll", "rundll32.exe", "planted-icmp-loaded",
                           "planted-rundll32-ran"})
    DeleteFileA((directory + "\\" + name).c_str());
  RemoveDirectoryA(directory.c_str());
  return run;
}

// ---- The cases the children run ------------------------------------------------------------

// Bare names, as the program used to ask: both find the planted files.
TEST(PlantedChild, DISABLED_BareNames) {
  EXPECT_NE(LoadLibraryA("icmp.dll"), nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string commandLine = kLockWorkStationCommand;
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  waitForChildProcesses();
}

// The probe binds the ICMP functions and the leave action starts rundll32, as the program does.
TEST(PlantedChild, DISABLED_ProbeAndLeaveAction) {
  const platform::EchoReply reply = platform::sendEcho("127.0.0.1");
  EXPECT_GE(reply.replies, 1u) << "the system's echo answers loopback; the planted one fails";
  EXPECT_TRUE(platform::startProgram(kLockWorkStationCommand));
  waitForChildProcesses();
}

// What Windows loads by a bare name on the program's behalf, after the start-up restriction.
TEST(PlantedChild, DISABLED_RestrictedSearch) {
  restrictLibrarySearch();
  EXPECT_NE(LoadLibraryA("icmp.dll"), nullptr);
}

// ---- The cases that start them ----------------------------------------------------------------

TEST(SystemDirectoryOnly, BareNamesFindThePlantedFiles) {
  const ChildRun run = runPlanted("PlantedChild.DISABLED_BareNames");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(run.icmpLoaded) << "the planted library cannot be found by name here";
  EXPECT_TRUE(run.rundll32Ran) << "the planted program cannot be found by name here";
}

TEST(SystemDirectoryOnly, TheProbeAndTheLeaveActionUseTheSystemDirectoryOnly) {
  const ChildRun run = runPlanted("PlantedChild.DISABLED_ProbeAndLeaveAction");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(run.icmpLoaded);
  EXPECT_FALSE(run.rundll32Ran);
}

TEST(SystemDirectoryOnly, TheStartUpRestrictionKeepsBareNamesInTheSystemDirectory) {
  const ChildRun run = runPlanted("PlantedChild.DISABLED_RestrictedSearch");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(run.icmpLoaded);
}

TEST(SystemDirectoryOnly, ProgramsOutsideTheSystemDirectoryAreNotStarted) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // A path of its own, or a name the system directory does not hold.
  EXPECT_FALSE(platform::startProgram(std::string("\"") + self + "\" --gtest_list_tests"));
  EXPECT_FALSE(platform::startProgram("vantrel_win_tests --gtest_list_tests"));
  EXPECT_FALSE(platform::startProgram(""));

  // A name that climbs out of the system directory: a copy of this program at the root of the
  // system's drive, named by a relative path from the system directory.
  char system[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  ASSERT_GT(length, 3u);
  const std::string systemDirectory(system, length);  // "C:\windows\system32"
  const std::string name = "vantrel-outside-" + std::to_string(GetCurrentProcessId());
  const std::string outside = systemDirectory.substr(0, 3) + name + ".exe";
  ASSERT_TRUE(CopyFileA(self, outside.c_str(), FALSE));
  std::string up;
  for (char c : systemDirectory.substr(3)) up += c == '\\' ? "..\\" : "";
  up += "..\\";  // one more for the last component
  EXPECT_FALSE(platform::startProgram(up + name + ".exe --gtest_list_tests")) << up + name;
  std::string upSlashes = up;
  for (char& c : upSlashes) c = c == '\\' ? '/' : c;
  EXPECT_FALSE(platform::startProgram(upSlashes + name + ".exe --gtest_list_tests"));
  DeleteFileA(outside.c_str());  // (a copy started by mistake keeps its file; the prefix goes)
}

// ---- A function that cannot be bound ----------------------------------------------------------

TEST(BindChild, DISABLED_MissingLibrary) { bindProc("vantrel-no-such-library.dll", "Anything"); }
TEST(BindChild, DISABLED_MissingEntryPoint) { bindProc("kernel32.dll", "VantrelNoSuchFunction"); }

BOOL CALLBACK collectText(HWND window, LPARAM param) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
  return TRUE;
}

struct MissingCase {
  const char* name;
  const char* child;
  const wchar_t* message;
};

class MissingFunction : public testing::TestWithParam<MissingCase> {};

// The error is in Chinese like every other message, under the program's caption, and the
// program ends with exit code 1 once it is dismissed.
TEST_P(MissingFunction, ShowsAChineseErrorAndEndsWithExitCodeOne) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string commandLine = std::string("\"") + self + "\" --gtest_filter=" +
                            GetParam().child + " --gtest_also_run_disabled_tests";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  HWND box = nullptr;
  for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 30000; Sleep(100)) {
    HWND candidate = FindWindowW(L"#32770", L"信息：");
    DWORD owner = 0;
    if (candidate) GetWindowThreadProcessId(candidate, &owner);
    if (owner == process.dwProcessId) box = candidate;
  }
  std::vector<std::wstring> texts;
  if (box) {
    EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&texts));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  WaitForSingleObject(process.hProcess, 30000);
  DWORD exitCode = 1234;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  ASSERT_NE(box, nullptr) << "no message box titled 信息： came up";
  bool found = false;
  for (const std::wstring& text : texts) found = found || text == GetParam().message;
  EXPECT_TRUE(found) << "the box does not say the expected text";
  EXPECT_EQ(exitCode, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    , MissingFunction,
    testing::Values(MissingCase{"Library", "BindChild.DISABLED_MissingLibrary",
                                L"在 vantrel-no-such-library.dll 中找不到 Anything，程序无法运行。"},
                    MissingCase{"EntryPoint", "BindChild.DISABLED_MissingEntryPoint",
                                L"在 kernel32.dll 中找不到 VantrelNoSuchFunction，程序无法运行。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
