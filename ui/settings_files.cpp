// The settings files; see settings_files.h.
#include "ui/settings_files.h"

Text programDirectory;

const char* const kAddressFile = "\\ip.ini";
const char* const kPeriodFile = "\\zq.ini";
const char* const kThresholdFile = "\\cs.ini";

namespace {

// True while a setting is loaded from a file that exists but could not be read.
bool settingWritesHeld = false;
int loadsUnderWay = 0;

}  // namespace

SettingFileText readSettingText(const Text& fileName) {
  const Text path = programDirectory + fileName;
  Bytes contents;
  if (platform::readWholeFile(path, contents))
    return {SettingFileState::Read, textFromBytes(contents)};
  return {platform::fileExists(path) ? SettingFileState::Unreadable : SettingFileState::Missing,
          Text()};
}

void readSettingFile(const Text& fileName, platform::Control box) {
  ++loadsUnderWay;
  const SettingFileText file = readSettingText(fileName);
  // A missing or unreadable file gives an empty box.
  if (file.state == SettingFileState::Unreadable) {
    // The box's text-changed handler would write the empty text straight back and so wipe a
    // file that exists but could not be read this time (locked, say); hold that write.
    settingWritesHeld = true;
    platform::setControlText(box, Text());
    settingWritesHeld = false;
  } else {
    platform::setControlText(box, file.text);
  }
  --loadsUnderWay;
}

bool writeSettingFile(const Text& fileName, platform::Control box) {
  if (settingWritesHeld) return true;
  // On failure the box keeps its text and the program goes on using it; the caller says so.
  return platform::writeWholeFile(programDirectory + fileName,
                                  bytesFromText(platform::controlText(box)));
}

bool settingsLoading() { return loadsUnderWay > 0; }
