// Whole-file reads and writes under Wine: byte-exact round trips, truncation, the sharing
// modes, paths in code page 936, program folders with letters outside it, and the size limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

// Fixture giving each test an empty directory of its own under the temporary folder, named by
// directory_ in the core's narrow Text; TearDown removes only plain files in it, so a test that
// makes a subdirectory must remove that itself or RemoveDirectoryW fails on the non-empty
// directory.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[MAX_PATH];
    // With 0 as the unique number, GetTempFileNameW creates an empty file of a fresh name;
    // deleting it and making a directory of that name gives a directory no other run shares.
    GetTempFileNameW(temp, L"vtf", 0, name);
    DeleteFileW(name);
    CreateDirectoryW(name, nullptr);
    directory_ = ansiFromWide(name);
  }
  void TearDown() override {
    std::wstring pattern = wideFromAnsi(directory_) + L"\\*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        // FindFirstFileW also lists the "." and ".." entries, which are not files to delete.
        if (name != L"." && name != L"..")
          DeleteFileW((wideFromAnsi(directory_) + L"\\" + name).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(wideFromAnsi(directory_).c_str());
  }
  Text path(const Text& name) const { return directory_ + "\\" + name; }

  Text directory_;
};

// Copies each char as one byte, without a terminating zero.
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct RoundTripCase {
  const char* name;
  Bytes contents;
};

class FileRoundTripTest : public FilesTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(FileRoundTripTest, BytesWrittenAreBytesRead) {
  const Bytes& contents = GetParam().contents;
  ASSERT_TRUE(platform::writeWholeFile(path("zq.ini"), contents));
  // Starting from a non-empty buffer makes the Empty case prove that readWholeFile replaces the
  // contents rather than appending to them or leaving them.
  Bytes read = {'x'};
  ASSERT_TRUE(platform::readWholeFile(path("zq.ini"), read));
  EXPECT_EQ(read, contents);
}

// Each case must come back byte for byte: the CR LF pair and the zero byte must be neither
// translated nor taken as an end, and Large (200000 bytes) checks a read longer than a small
// buffer.
INSTANTIATE_TEST_SUITE_P(
    Contents, FileRoundTripTest,
    testing::Values(RoundTripCase{"Empty", {}},
                    RoundTripCase{"Digit", bytes("2")},
                    RoundTripCase{"Address", bytes(" 192.168.1.5 ")},
                    // "测试设备" in code page 936
                    RoundTripCase{"Gbk", bytes("\xB2\xE2\xCA\xD4\xC9\xE8\xB1\xB8")},
                    RoundTripCase{"LineBreaksAndZero", Bytes{'1', '\r', '\n', 0, '5', 0xA3, 0xB5}},
                    RoundTripCase{"Large", Bytes(200000, 0xA1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, WritingReplacesTheWholeFile) {
  ASSERT_TRUE(platform::writeWholeFile(path("cs.ini"), bytes("12345")));
  // A shorter write must truncate: "12345" then "4" reads back as "4", not "42345".
  ASSERT_TRUE(platform::writeWholeFile(path("cs.ini"), bytes("4")));
  Bytes read;
  ASSERT_TRUE(platform::readWholeFile(path("cs.ini"), read));
  EXPECT_EQ(read, bytes("4"));
  // Writing no bytes leaves a file of length zero, which still reads as success.
  ASSERT_TRUE(platform::writeWholeFile(path("cs.ini"), {}));
  ASSERT_TRUE(platform::readWholeFile(path("cs.ini"), read));
  EXPECT_TRUE(read.empty());
}

TEST_F(FilesTest, MissingFileIsUnreadable) {
  Bytes read = {'x'};
  // A failed read still empties the buffer, so callers never see stale bytes.
  EXPECT_FALSE(platform::readWholeFile(path("ip.ini"), read));
  EXPECT_TRUE(read.empty());
  // Writing does not create a missing directory.
  EXPECT_FALSE(platform::writeWholeFile(path("no-such-dir\\ip.ini"), bytes("1")));
}

// Reading shares the file with other readers only; writing shares it with nobody.
TEST_F(FilesTest, SharingModes) {
  ASSERT_TRUE(platform::writeWholeFile(path("ip.ini"), bytes("10.0.0.1")));
  std::wstring wide = wideFromAnsi(path("ip.ini"));
  Bytes read;

  // Another reader is tolerated by readWholeFile, but writeWholeFile, which shares with nobody, is
  // refused while this handle is open.
  HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(platform::readWholeFile(path("ip.ini"), read));
  EXPECT_FALSE(platform::writeWholeFile(path("ip.ini"), bytes("x")));
  CloseHandle(reader);

  // An open writer makes readWholeFile fail, since it shares the file with readers only.
  HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::readWholeFile(path("ip.ini"), read));
  CloseHandle(writer);

  ASSERT_TRUE(platform::readWholeFile(path("ip.ini"), read));
  EXPECT_EQ(read, bytes("10.0.0.1"));
}

TEST_F(FilesTest, PathsAreCodePage936) {
  // "设置" in code page 936: the directory and file are found by their Chinese names.
  Text chineseDirectory = path("\xC9\xE8\xD6\xC3");
  ASSERT_TRUE(CreateDirectoryW(wideFromAnsi(chineseDirectory).c_str(), nullptr));
  Text file = chineseDirectory + "\\zq.ini";
  ASSERT_TRUE(platform::writeWholeFile(file, bytes("3")));
  // The wide path, built independently of the narrow conversion, proves that the narrow name
  // reached the Chinese-named directory on disk.
  EXPECT_NE(GetFileAttributesW((wideFromAnsi(directory_) + L"\\设置\\zq.ini").c_str()),
            INVALID_FILE_ATTRIBUTES);
  Bytes read;
  ASSERT_TRUE(platform::readWholeFile(file, read));
  EXPECT_EQ(read, bytes("3"));
  // Removed here because the fixture's TearDown removes files only.
  DeleteFileW(wideFromAnsi(file).c_str());
  RemoveDirectoryW(wideFromAnsi(chineseDirectory).c_str());
}

// A program folder whose name holds letters code page 936 lacks: the core's text of it is lossy,
// yet the files, the current directory and the single-instance claim reach the folder itself.
struct ForeignFolderCase {
  const char* name;
  const wchar_t* folder;
  const wchar_t* sibling;  // another folder whose name gives the same code page 936 text
};
void PrintTo(const ForeignFolderCase& folder, std::ostream* out) { *out << folder.name; }

class ForeignProgramFolderTest : public FilesTest,
                                 public testing::WithParamInterface<ForeignFolderCase> {
 protected:
  // The folders made by the test are emptied and removed before the base TearDown, which cannot
  // remove subdirectories.
  void TearDown() override {
    for (const std::wstring& folder : made_) {
      DeleteFileW((folder + L"\\zq.ini").c_str());
      RemoveDirectoryW(folder.c_str());
    }
    // The program folder is the test program's own again.
    platform::executableDirectory();
    FilesTest::TearDown();
  }
  std::wstring makeFolder(const wchar_t* name) {
    std::wstring folder = wideFromAnsi(directory_) + L"\\" + name;
    // EXPECT rather than ASSERT, so the folder is still recorded for removal.
    EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    made_.push_back(folder);
    return folder;
  }
  std::vector<std::wstring> made_;
};

TEST_P(ForeignProgramFolderTest, FilesCurrentDirectoryAndClaimUseTheFolderItself) {
  const std::wstring folder = makeFolder(GetParam().folder);
  const std::wstring sibling = makeFolder(GetParam().sibling);

  // The narrow text is lossy, so the sibling made above would match it too; the write must land in
  // the folder just remembered and nowhere else.
  const Text text = rememberProgramFolder(folder);
  ASSERT_TRUE(platform::writeWholeFile(text + "\\zq.ini", bytes("3")));
  EXPECT_NE(GetFileAttributesW((folder + L"\\zq.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((sibling + L"\\zq.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(platform::fileExists(text + "\\zq.ini"));
  Bytes read;
  ASSERT_TRUE(platform::readWholeFile(text + "\\zq.ini", read));
  EXPECT_EQ(read, bytes("3"));

  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  platform::setCurrentDirectory(text);
  wchar_t now[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, now);
  // The old directory is restored before the check, so a failing expectation never leaves the
  // process in the test folder; the comparison ignores case.
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(lstrcmpiW(now, folder.c_str()), 0);

  EXPECT_TRUE(platform::claimProgramDirectory(text));
  // A second claim of the same folder must be refused.
  EXPECT_FALSE(platform::claimProgramDirectory(text)) << "the folder was claimed twice";
  // The sibling's text is the same bytes, but it is another folder with a claim of its own.
  const Text siblingText = rememberProgramFolder(sibling);
  EXPECT_EQ(siblingText, text);
  EXPECT_TRUE(platform::claimProgramDirectory(siblingText)) << "the sibling counts as claimed";
  // With the same bytes as text, the file written earlier is not found, so the text now reaches
  // the sibling remembered last.
  EXPECT_FALSE(platform::fileExists(siblingText + "\\zq.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ForeignProgramFolderTest,
    testing::Values(ForeignFolderCase{"German", L"J\u00F6rg", L"J\u00E4rg"},
                    ForeignFolderCase{"Korean", L"\uAE40\uCCA0\uC218", L"\uC774\uC601\uD76C"},
                    ForeignFolderCase{"Vietnamese", L"Nguy\u1EC5n", L"Nguy\u1EC7n"},
                    ForeignFolderCase{"French", L"OneDrive - Soci\u00E9t\u00E9 \u0153uvre",
                                      L"OneDrive - Soci\u00E9t\u00E9 \u00E6uvre"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file beyond the limit is refused as unreadable and left as it is.
TEST_F(FilesTest, HugeFileIsRefusedAndKept) {
  std::wstring wide = wideFromAnsi(path("huge.ini"));
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  // One byte past 64 MiB, 67108865 bytes; moving the pointer and setting the end grows the file
  // without writing data.
  size.QuadPart = 64ll * 1024 * 1024 + 1;
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);

  Bytes read = {'x'};
  EXPECT_FALSE(platform::readWholeFile(path("huge.ini"), read));
  // The refusal empties the buffer like any failed read.
  EXPECT_TRUE(read.empty());
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  ASSERT_TRUE(GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes));
  // Only the low DWORD is compared, which is the whole size here, as it is below 4 GiB; an
  // unchanged size shows the refused file was not truncated.
  EXPECT_EQ(attributes.nFileSizeLow, static_cast<DWORD>(size.QuadPart));
}

}  // namespace
