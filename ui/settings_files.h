// The three settings files beside the program: where they are, and how a box is loaded from
// its file and written back to it. Each file holds one box's text and nothing else.
#pragma once

#include "platform/platform.h"
#include "text/text.h"

// The directory part of the executable's full path, without the trailing backslash; the
// settings files and the cover picture SG.jpg lie in it. Set once at start.
extern Text programDirectory;

// The settings files, appended to programDirectory.
extern const char* const kAddressFile;    // "\\ip.ini"
extern const char* const kPeriodFile;     // "\\zq.ini"
extern const char* const kThresholdFile;  // "\\cs.ini"

// A settings file as the program reads it: its text up to the first zero byte (empty when
// the file is missing), or that it exists but could not be read.
enum class SettingFileState { Read, Missing, Unreadable };
struct SettingFileText {
  SettingFileState state = SettingFileState::Missing;
  Text text;
};
SettingFileText readSettingText(const Text& fileName);
// fileName is "\\ip.ini", "\\zq.ini" or "\\cs.ini", appended to programDirectory.
void readSettingFile(const Text& fileName, platform::Control box);
// False when the file could not be written (a write held back on purpose counts as done).
bool writeSettingFile(const Text& fileName, platform::Control box);
// True while readSettingFile loads a box: the box's handler then writes back only what the
// file holds, so a failed write loses nothing.
bool settingsLoading();
