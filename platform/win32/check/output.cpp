// The report on the console and in VantrelCheck.txt, and the keys of a console of its own.
// The file is UTF-8 with a byte-order mark and CRLF line ends: Notepad on every Windows since
// XP opens it as Unicode whatever the system's code page, so a Chinese Windows shows it
// correctly, and the same file attached to a report reads correctly anywhere else (code page
// 936 bytes would be mojibake outside a Chinese system).
#include "platform/win32/check/check_win32.h"

namespace {

constexpr wchar_t kReportName[] = L"VantrelCheck.txt";

std::string utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? size : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

// On a console in UTF-16 (shown right on any code page); redirected, as the file's UTF-8.
void show(const ReportLine& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  const std::wstring wide = wideFromAnsi(lineText(line)) + L"\r\n";
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    const std::string bytes = utf8(wide);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

bool writeReport(const std::wstring& path, const Report& lines) {
  std::string bytes = "\xEF\xBB\xBF";
  for (const ReportLine& line : lines) bytes += utf8(wideFromAnsi(lineText(line)) + L"\r\n");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::wstring temporaryFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  std::wstring folder(path, length > 0 && length <= MAX_PATH ? length : 0);
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

void ReportOutput::add(const ReportLine& line) {
  lines_.push_back(line);
  show(line);
}

void ReportOutput::add(const Report& lines) {
  for (const ReportLine& line : lines) add(line);
}

void ReportOutput::place(const std::wstring& folder) {
  const Report withoutPlace = lines_;
  for (const std::wstring& candidate : {folder, temporaryFolder()}) {
    if (candidate.empty()) continue;
    const std::wstring path = candidate + L"\\" + kReportName;
    Report lines = withoutPlace;
    lines.push_back(reportPlaceLine(ansiFromWide(path), candidate != folder));
    if (writeReport(path, lines)) {
      file_ = path;
      add(lines.back());
      return;
    }
  }
  add(reportPlaceLine(Text(), false));
}

void ReportOutput::write() {
  if (!file_.empty()) writeReport(file_, lines_);
}

bool ownsConsoleAlone() {
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

wchar_t readKey() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputW(in, &record, 1, &read) && read == 1) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t key = record.Event.KeyEvent.uChar.UnicodeChar;
    if (key == 0) continue;  // Shift, Ctrl and the like alone
    return key >= L'A' && key <= L'Z' ? static_cast<wchar_t>(key - L'A' + L'a') : key;
  }
  return 0;
}
