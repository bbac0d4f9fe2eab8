// The program's folder in UTF-16. The core builds its paths from a code page 936 text of the
// folder, and a folder name may hold letters that code page lacks ("Jörg", Korean or
// Vietnamese user names, "OneDrive - Société"): converted there and back it would name another
// folder, or none. So the backend keeps the folder as Windows reported it, and every path the
// core hands over that begins with the folder's text is turned back into that folder.
#include "platform/win32/win32_internal.h"

namespace {

struct ProgramFolder {
  bool known = false;
  std::wstring wide;
  Text text;
};

ProgramFolder& programFolder() {
  static ProgramFolder folder;
  return folder;
}

}  // namespace

Text rememberProgramFolder(const std::wstring& folder) {
  ProgramFolder& remembered = programFolder();
  remembered.known = true;
  remembered.wide = folder;
  // No best-fit letters: a letter code page 936 lacks becomes '?', which no file name may hold,
  // so the text can never name some other, existing folder ("Jorg" for "Jörg").
  remembered.text = ansiFromWide(folder, WC_NO_BEST_FIT_CHARS);
  return remembered.text;
}

std::wstring widePath(const Text& path) {
  const ProgramFolder& folder = programFolder();
  if (folder.known && path.compare(0, folder.text.size(), folder.text) == 0) {
    // The folder's text ends on a whole character, so a following 0x5C is a backslash and not
    // the second byte of a double-byte character.
    if (path.size() == folder.text.size())
      return folder.wide;
    if (path[folder.text.size()] == '\\')
      return folder.wide + wideFromAnsi(path.substr(folder.text.size()));
  }
  return wideFromAnsi(path);
}
