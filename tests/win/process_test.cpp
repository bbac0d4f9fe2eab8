// The process pieces under Wine: the program's directory, the current directory, the hidden
// owner tool window and starting other programs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

// GetModuleFileNameW with a null module gives the full path of this test program's own executable.
TEST(Process, ExecutableDirectoryIsTheModulesDirectory) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring expected = module;
  expected.resize(expected.rfind(L'\\'));
  Text directory = platform::executableDirectory();
  EXPECT_EQ(wideFromAnsi(directory), expected);
  EXPECT_NE(directory.back(), '\\');
}

TEST(Process, SetCurrentDirectory) {
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring target = temp;
  // GetTempPathW ends its path with a backslash and GetCurrentDirectoryW does not, so the
  // backslash is dropped before comparing.
  if (target.back() == L'\\') target.pop_back();

  platform::setCurrentDirectory(ansiFromWide(target));
  wchar_t now[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, now);
  // Windows paths compare without case, hence lstrcmpiW.
  EXPECT_EQ(lstrcmpiW(now, target.c_str()), 0);
  // Restores the saved directory so later tests in this process start where they did before.
  SetCurrentDirectoryW(saved);
}

TEST(Process, OwnerToolWindowIsHiddenTopLevelToolWindow) {
  platform::createOwnerToolWindow();
  HWND owner = ownerToolWindow();
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_FALSE(IsWindowVisible(owner));
  EXPECT_EQ(GetAncestor(owner, GA_PARENT), GetDesktopWindow());
  // The second call must keep the window made by the first.
  platform::createOwnerToolWindow();  // once only
  EXPECT_EQ(ownerToolWindow(), owner);
}

TEST(Process, StartProgramRunsTheCommandLine) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps concurrent runs from sharing a marker.
  Text marker = ansiFromWide(std::wstring(temp) + L"vantrel-started-" +
                             std::to_wstring(GetCurrentProcessId()) + L".txt");
  // A marker left by an earlier run would otherwise pass the check below.
  DeleteFileW(wideFromAnsi(marker).c_str());

  ASSERT_TRUE(platform::startProgram("cmd.exe /c echo started> \"" + marker + "\""));
  DWORD start = GetTickCount();
  // startProgram can return before cmd.exe has written the file, so this polls every 50 ms for up
  // to 20 s.
  while (GetFileAttributesW(wideFromAnsi(marker).c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetTickCount() - start < 20000)
    Sleep(50);
  EXPECT_NE(GetFileAttributesW(wideFromAnsi(marker).c_str()), INVALID_FILE_ATTRIBUTES);
  // Gives cmd.exe time to close the file before it is deleted.
  Sleep(200);
  DeleteFileW(wideFromAnsi(marker).c_str());
}

TEST(Process, StartProgramFailsOnAMissingProgram) {
  EXPECT_FALSE(platform::startProgram("vantrel-no-such-program.exe /x"));
  EXPECT_FALSE(platform::startProgram(""));
}

}  // namespace
