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

void readSettingFile(const Text& fileName, platform::Control box) {
  ++loadsUnderWay;
  const Text path = programDirectory + fileName;
  Bytes contents;
  // A missing or unreadable file leaves contents empty, which gives an empty box.
  if (!platform::readWholeFile(path, contents) && platform::fileExists(path)) {
    // The box's text-changed handler would write the empty text straight back and so wipe a
    // file that exists but could not be read this time (locked, say); hold that write.
    settingWritesHeld = true;
    platform::setControlText(box, Text());
    settingWritesHeld = false;
  } else {
    platform::setControlText(box, textFromBytes(contents));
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
