// The desk check's report lines and the sections read as the program reads; see report.h.
#include "check/report.h"

#include <algorithm>
#include <cstdio>

#include "monitor/probe.h"
#include "ui/main_window.h"
#include "ui/picture.h"
#include "ui/settings_files.h"

namespace {

// Every report line carries the same fact twice, Chinese first and English second; each builder
// below returns both halves through this pair.
ReportLine line(const Text& chinese, const Text& english) { return ReportLine{chinese, english}; }

Text yesNoZh(bool yes) { return yes ? /* 是 */ "\xCA\xC7" : /* 否 */ "\xB7\xF1"; }
Text yesNoEn(bool yes) { return yes ? "yes" : "no"; }

// Gives the corners as "left,top - right,bottom", so a monitor at the origin reads "0,0 -
// 1920,1080".
Text rectText(const platform::ScreenRect& r) {
  return numberToText(r.left) + "," + numberToText(r.top) + " - " + numberToText(r.right) + "," +
         numberToText(r.bottom);
}

// Width first, then height, for example "2560 x 1440".
Text sizeText(int width, int height) { return numberToText(width) + " x " + numberToText(height); }

// Rounds to one decimal, so 2.46 seconds prints as "2.5". The 32-byte buffer holds any such value,
// and snprintf cuts a longer text rather than overrun it.
Text secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// The edges are inclusive, so a rectangle exactly equal to the monitor counts as containing it. A
// monitor spread over two rectangles is contained by neither.
bool contains(const platform::ScreenRect& outer, const platform::ScreenRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

Text fileLabel(const Text& fileName) { return fileName.substr(1); }  // without the backslash

// Adds the line of a file that was not read (missing, or there but unreadable); false when read.
bool unreadLine(SettingFileState state, const Text& fileName, const Text& emptyBoxZh,
                const Text& emptyBoxEn, Report& report) {
  // A file that was read adds nothing here; the false return tells the caller to go on and report
  // the file's parsed content instead.
  if (state == SettingFileState::Read) return false;
  // Only Missing gets the "missing" wording. Every other unread state gets the "exists but cannot
  // be read" line, and both end with the caller's text on what the empty box means.
  if (state == SettingFileState::Missing) {
    report.push_back(line(fileLabel(fileName) +
                              /* ：不存在， */ "\xA3\xBA\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC" +
                              emptyBoxZh,
                          fileLabel(fileName) + ": missing, " + emptyBoxEn));
  } else {
    report.push_back(line(
        fileLabel(fileName) + /* ：存在但无法读取， */
            "\xA3\xBA\xB4\xE6\xD4\xDA\xB5\xAB\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xAC" + emptyBoxZh,
        fileLabel(fileName) + ": exists but cannot be read, " + emptyBoxEn));
  }
  return true;
}

}  // namespace

// Joins the two halves into one text line, Chinese before English, separated by " | ".
Text lineText(const ReportLine& line) { return line.chinese + " | " + line.english; }

// The line is taken by value, so the caller's copy is untouched. The detail goes into both halves:
// full-width parentheses in the Chinese, ASCII ones in the English.
ReportLine withDetail(ReportLine line, const Text& detail) {
  line.chinese += /* （ */ "\xA3\xA8" + detail + /* ） */ "\xA3\xA9";
  line.english += " (" + detail + ")";
  return line;
}

// ---- Pure rules -------------------------------------------------------------------------------

const platform::ScreenRect* coveringRectangle(const platform::ScreenRect& monitor,
                                              const std::vector<platform::ScreenRect>& rects) {
  // Returns the first rectangle that holds the whole monitor, as a pointer into rects. It stays
  // valid only while that vector lives unchanged. An empty list gives nullptr.
  for (const platform::ScreenRect& r : rects)
    if (contains(r, monitor)) return &r;
  return nullptr;
}

// The indices are zero-based positions in monitors; coverLayoutLine adds one when it prints them.
// A monitor that no single rectangle fully contains is listed, even if several rectangles together
// fill it.
std::vector<std::size_t> uncoveredMonitors(const std::vector<platform::ScreenRect>& monitors,
                                           const std::vector<platform::ScreenRect>& covering) {
  std::vector<std::size_t> uncovered;
  for (std::size_t i = 0; i < monitors.size(); ++i)
    if (!coveringRectangle(monitors[i], covering)) uncovered.push_back(i);
  return uncovered;
}

// Picture rectangles are stored relative to the cover window's top-left corner. For example, a
// window at -1920,0 with a picture at 0,0 - 1920,1080 gives -1920,0 - 0,1080 on screen.
std::vector<platform::ScreenRect> picturesOnScreen(const CoverLayout& layout) {
  std::vector<platform::ScreenRect> onScreen;
  for (const platform::ScreenRect& p : layout.pictures) {
    onScreen.push_back({p.left + layout.window.left, p.top + layout.window.top,
                        p.right + layout.window.left, p.bottom + layout.window.top});
  }
  return onScreen;
}

bool onOwnSubnet(const Text& dotted, const std::vector<Subnet>& subnets) {
  int parts[4];
  // mayBeProbed is asked first, so an address the probe would refuse is never reported as on the
  // subnet, even if it would match one.
  if (!mayBeProbed(dotted) || !dottedParts(dotted, parts)) return false;
  std::uint32_t address = 0;
  for (int part : parts) address = (address << 8) | static_cast<std::uint32_t>(part);
  return std::any_of(subnets.begin(), subnets.end(), [&](const Subnet& s) {
    // A zero mask would match every address and an all-ones mask only a single host, so neither
    // counts as a subnet. With mask 0xFFFFFF00, both 0xC0A80114 and 0xC0A80105 reduce to
    // 0xC0A80100 and match.
    return s.mask != 0 && s.mask != 0xFFFFFFFFu && (s.address & s.mask) == (address & s.mask);
  });
}

EchoVerdict echoVerdict(const platform::EchoReply& reply, const Text& destination) {
  // The device test comes first, so a reply it accepts wins whatever else is set. Of the rest, no
  // reply at all comes before a non-zero status. A reply with zero status that the test still
  // rejects is put down to another address.
  if (isDevicesAnswer(reply, destination)) return EchoVerdict::ThePhone;
  if (reply.replies == 0) return EchoVerdict::NoReply;
  if (reply.status != 0) return EchoVerdict::ErrorReply;
  return EchoVerdict::OtherAddress;
}

// ---- Lines ------------------------------------------------------------------------------------

ReportLine titleLine(const char* version) {
  return line(/* Vantrel 桌面检查  */ "Vantrel \xD7\xC0\xC3\xE6\xBC\xEC\xB2\xE9 " + Text(version),
              "Vantrel desk check " + Text(version));
}

// The build number is shown in full and only major.minor forms the version text.
ReportLine windowsLine(const WindowsFacts& f) {
  const Text version = numberToText(f.major) + "." + numberToText(f.minor);
  // A pointer size of four bytes means this build is a 32-bit program.
  const bool program32 = sizeof(void*) == 4;
  Text zh = "Windows " + version + /* ，内部版本  */ "\xA3\xAC\xC4\xDA\xB2\xBF\xB0\xE6\xB1\xBE " +
            numberToText(f.build) + /* ； */ "\xA3\xBB";
  Text en = "Windows " + version + " build " + numberToText(f.build) + "; ";
  // The WOW64 flag is tested before the pointer size, since a 32-bit build reports it only when it
  // runs on 64-bit Windows. A 64-bit build falls to the last branch.
  if (f.wow64) {
    zh += /* 32 位程序运行在 64 位 Windows 上 */
        "32 \xCE\xBB\xB3\xCC\xD0\xF2\xD4\xCB\xD0\xD0\xD4\xDA 64 \xCE\xBB Windows \xC9\xCF";
    en += "32-bit program on 64-bit Windows";
  } else if (program32) {
    zh += /* 32 位程序运行在 32 位 Windows 上 */
        "32 \xCE\xBB\xB3\xCC\xD0\xF2\xD4\xCB\xD0\xD0\xD4\xDA 32 \xCE\xBB Windows \xC9\xCF";
    en += "32-bit program on 32-bit Windows";
  } else {
    zh += /* 64 位程序 */ "64 \xCE\xBB\xB3\xCC\xD0\xF2";
    en += "64-bit program";
  }
  return line(zh, en);
}

ReportLine powerLine(const PowerDetails& d) {
  // When the capabilities could not be read, none of the S-state flags are printed, since they
  // would carry no information.
  if (!d.known)
    return line(/* 电源：无法读取（GetPwrCapabilities 失败） */
                "\xB5\xE7\xD4\xB4\xA3\xBA\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xA8GetPwrCapabilities"
                " \xCA\xA7\xB0\xDC\xA3\xA9",
                "power: cannot be read (GetPwrCapabilities failed)");
  return line(
      /* 电源：S1  */ "\xB5\xE7\xD4\xB4\xA3\xBAS1 " + yesNoZh(d.s1) + /* ，S2  */ "\xA3\xACS2 " +
          yesNoZh(d.s2) + /* ，S3  */ "\xA3\xACS3 " + yesNoZh(d.s3) +
          /* ，休眠  */ "\xA3\xAC\xD0\xDD\xC3\xDF " + yesNoZh(d.hibernation) +
          /* ，现代待机 (AoAc)  */ "\xA3\xAC\xCF\xD6\xB4\xFA\xB4\xFD\xBB\xFA (AoAc) " +
          yesNoZh(d.aoac),
      "power: S1 " + yesNoEn(d.s1) + ", S2 " + yesNoEn(d.s2) + ", S3 " + yesNoEn(d.s3) +
          ", hibernation " + yesNoEn(d.hibernation) + ", Modern Standby (AoAc) " + yesNoEn(d.aoac));
}

ReportLine sleepPathLine(SleepPath path) {
  // Each enumerator has its own case. A value outside them falls through the switch to the empty
  // line returned below.
  switch (path) {
    case SleepPath::Suspend:
      return line(/* “睡眠”在这台电脑上：系统的睡眠调用；调用被拒绝时改为锁定并关闭显示器 */
                  "\xA1\xB0\xCB\xAF\xC3\xDF\xA1\xB1\xD4\xDA\xD5\xE2\xCC\xA8\xB5\xE7\xC4\xD4\xC9\xCF"
                  "\xA3\xBA\xCF\xB5\xCD\xB3\xB5\xC4\xCB\xAF\xC3\xDF\xB5\xF7\xD3\xC3\xA3\xBB\xB5\xF7"
                  "\xD3\xC3\xB1\xBB\xBE\xDC\xBE\xF8\xCA\xB1\xB8\xC4\xCE\xAA\xCB\xF8\xB6\xA8\xB2\xA2"
                  "\xB9\xD8\xB1\xD5\xCF\xD4\xCA\xBE\xC6\xF7",
                  "\"" + Text(/* 睡眠 */ "\xCB\xAF\xC3\xDF") +
                      "\" on this PC: the system's sleep call; if the call is refused, lock and "
                      "displays off");
    case SleepPath::LockAndDisplaysOff:
      return line(/* “睡眠”在这台电脑上：锁定会话，再关闭显示器（现代待机的电脑随后自行待机） */
                  "\xA1\xB0\xCB\xAF\xC3\xDF\xA1\xB1\xD4\xDA\xD5\xE2\xCC\xA8\xB5\xE7\xC4\xD4\xC9\xCF"
                  "\xA3\xBA\xCB\xF8\xB6\xA8\xBB\xE1\xBB\xB0\xA3\xAC\xD4\xD9\xB9\xD8\xB1\xD5\xCF\xD4"
                  "\xCA\xBE\xC6\xF7\xA3\xA8\xCF\xD6\xB4\xFA\xB4\xFD\xBB\xFA\xB5\xC4\xB5\xE7\xC4\xD4"
                  "\xCB\xE6\xBA\xF3\xD7\xD4\xD0\xD0\xB4\xFD\xBB\xFA\xA3\xA9",
                  "\"" + Text(/* 睡眠 */ "\xCB\xAF\xC3\xDF") +
                      "\" on this PC: lock the session, then the displays off (a Modern Standby "
                      "PC then enters standby by itself)");
    case SleepPath::LockOnly:
      return line(/* “睡眠”在这台电脑上：只锁定此会话（不是控制台会话：不睡眠，不关闭显示器） */
                  "\xA1\xB0\xCB\xAF\xC3\xDF\xA1\xB1\xD4\xDA\xD5\xE2\xCC\xA8\xB5\xE7\xC4\xD4\xC9\xCF"
                  "\xA3\xBA\xD6\xBB\xCB\xF8\xB6\xA8\xB4\xCB\xBB\xE1\xBB\xB0\xA3\xA8\xB2\xBB\xCA\xC7"
                  "\xBF\xD8\xD6\xC6\xCC\xA8\xBB\xE1\xBB\xB0\xA3\xBA\xB2\xBB\xCB\xAF\xC3\xDF\xA3\xAC"
                  "\xB2\xBB\xB9\xD8\xB1\xD5\xCF\xD4\xCA\xBE\xC6\xF7\xA3\xA9",
                  "\"" + Text(/* 睡眠 */ "\xCB\xAF\xC3\xDF") +
                      "\" on this PC: lock only this session (not the console's session: no "
                      "sleep, no displays off)");
  }
  return ReportLine{};
}

ReportLine sessionLine(const SessionFacts& f, bool consoleSession) {
  // The code takes an all-ones console id to mean there is no console session and prints "none" in
  // its place.
  const bool noConsole = f.consoleId == 0xFFFFFFFFu;
  // consoleSession is passed in rather than derived from f, so the line shows the program's own
  // verdict next to the raw ids it came from.
  return line(
      /* 会话：本会话编号  */ "\xBB\xE1\xBB\xB0\xA3\xBA\xB1\xBE\xBB\xE1\xBB\xB0\xB1\xE0\xBA\xC5 " +
          numberToText(f.ownId) + /* ，控制台会话编号  */
          "\xA3\xAC\xBF\xD8\xD6\xC6\xCC\xA8\xBB\xE1\xBB\xB0\xB1\xE0\xBA\xC5 " +
          (noConsole ? /* 无 */ "\xCE\xDE" : numberToText(f.consoleId)) +
          /* ，远程会话  */ "\xA3\xAC\xD4\xB6\xB3\xCC\xBB\xE1\xBB\xB0 " + yesNoZh(f.remote) +
          /* ；Vantrel 视其为控制台会话： */
          "\xA3\xBBVantrel "
          "\xCA\xD3\xC6\xE4\xCE\xAA\xBF\xD8\xD6\xC6\xCC\xA8\xBB\xE1\xBB\xB0\xA3\xBA" +
          yesNoZh(consoleSession),
      "session: this one " + numberToText(f.ownId) + ", the console's " +
          (noConsole ? Text("none") : numberToText(f.consoleId)) + ", remote " + yesNoEn(f.remote) +
          "; Vantrel counts it as the console's session: " + yesNoEn(consoleSession));
}

ReportLine notificationsLine(const NotificationFacts& f) {
  // The two lambdas keep the Chinese and English wordings for the two registration results side by
  // side.
  auto zh = [](bool can) -> Text {
    return can ? /* 可注册 */ "\xBF\xC9\xD7\xA2\xB2\xE1"
               : /* 不可注册 */ "\xB2\xBB\xBF\xC9\xD7\xA2\xB2\xE1";
  };
  auto en = [](bool can) { return can ? Text("can be registered") : Text("cannot be registered"); };
  return line(
      /* 通知：会话通知  */ "\xCD\xA8\xD6\xAA\xA3\xBA\xBB\xE1\xBB\xB0\xCD\xA8\xD6\xAA " +
          zh(f.session) +
          /* ，睡眠/唤醒通知  */ "\xA3\xAC\xCB\xAF\xC3\xDF/\xBB\xBD\xD0\xD1\xCD\xA8\xD6\xAA " +
          zh(f.suspendResume) + /* ；每显示器 DPI 上下文： */
          "\xA3\xBB\xC3\xBF\xCF\xD4\xCA\xBE\xC6\xF7 DPI \xC9\xCF\xCF\xC2\xCE\xC4\xA3\xBA" +
          (f.perMonitorDpi ? /* 有 */ "\xD3\xD0" : /* 无 */ "\xCE\xDE"),
      "notifications: session " + en(f.session) + ", suspend/resume " + en(f.suspendResume) +
          "; per-monitor DPI context: " + (f.perMonitorDpi ? "exists" : "missing"));
}

ReportLine monitorLine(std::size_t index, const MonitorFacts& m) {
  // Monitors are numbered from one in the report, so index 0 prints as "1".
  const Text number = numberToText(static_cast<std::int64_t>(index + 1));
  const Text size = sizeText(m.rect.right - m.rect.left, m.rect.bottom - m.rect.top);
  // Scales relative to 96 dpi, rounded to the nearest percent by adding 48, half of 96. For
  // example, 144 dpi gives (14400 + 48) / 96 = 150, and 120 dpi gives 12048 / 96 = 125 in integer
  // division. A dpi of 0 prints as unknown instead.
  const Text scale = numberToText((m.dpi * 100 + 48) / 96) + "%";
  return line(/* 显示器  */ "\xCF\xD4\xCA\xBE\xC6\xF7 " + number + /* ： */ "\xA3\xBA" +
                  rectText(m.rect) + /* （ */ "\xA3\xA8" + size +
                  /*  物理像素），缩放  */
                  " \xCE\xEF\xC0\xED\xCF\xF1\xCB\xD8\xA3\xA9\xA3\xAC\xCB\xF5\xB7\xC5 " +
                  (m.dpi ? scale : /* 未知 */ "\xCE\xB4\xD6\xAA"),
              "monitor " + number + ": " + rectText(m.rect) + " (" + size +
                  " physical pixels), scale " + (m.dpi ? scale : Text("unknown")));
}

ReportLine coverLayoutLine(const CoverLayout& layout, std::size_t monitors,
                           const std::vector<std::size_t>& uncovered) {
  Text zh = /* 遮盖布局：窗口  */ "\xD5\xDA\xB8\xC7\xB2\xBC\xBE\xD6\xA3\xBA\xB4\xB0\xBF\xDA " +
            rectText(layout.window) + /* ， */ "\xA3\xAC" +
            numberToText(static_cast<std::int64_t>(layout.pictures.size())) +
            /*  幅图片； */ " \xB7\xF9\xCD\xBC\xC6\xAC\xA3\xBB";
  Text en = "cover layout: window " + rectText(layout.window) + ", " +
            numberToText(static_cast<std::int64_t>(layout.pictures.size())) + " picture(s); ";
  // The monitor count appears only when everything is covered. Otherwise only the uncovered
  // monitors are named.
  if (uncovered.empty()) {
    zh +=
        /* 每个显示器（ */ "\xC3\xBF\xB8\xF6\xCF\xD4\xCA\xBE\xC6\xF7\xA3\xA8" +
        numberToText(static_cast<std::int64_t>(monitors)) +
        /*  个）的每个像素都被遮盖 */
        " \xB8\xF6\xA3\xA9\xB5\xC4\xC3\xBF\xB8\xF6\xCF\xF1\xCB\xD8\xB6\xBC\xB1\xBB\xD5\xDA\xB8\xC7";
    en += "every pixel of every monitor (" + numberToText(static_cast<std::int64_t>(monitors)) +
          ") is covered";
  } else {
    Text list;
    // Builds a comma-separated list of one-based numbers, so uncovered indices {0, 2} become "1,
    // 3".
    for (std::size_t i : uncovered)
      list += (list.empty() ? "" : ", ") + numberToText(static_cast<std::int64_t>(i + 1));
    zh += /* 显示器  */ "\xCF\xD4\xCA\xBE\xC6\xF7 " + list +
          /*  没有被完全遮盖 */ " \xC3\xBB\xD3\xD0\xB1\xBB\xCD\xEA\xC8\xAB\xD5\xDA\xB8\xC7";
    en += "monitor " + list + " not covered entirely";
  }
  return line(zh, en);
}

ReportLine folderWriteLine(bool writable) {
  if (writable)
    return line(/* 文件夹可以写入（试写的临时文件已删除） */
                "\xCE\xC4\xBC\xFE\xBC\xD0\xBF\xC9\xD2\xD4\xD0\xB4\xC8\xEB\xA3\xA8\xCA\xD4\xD0\xB4"
                "\xB5\xC4\xC1\xD9\xCA\xB1\xCE\xC4\xBC\xFE\xD2\xD1\xC9\xBE\xB3\xFD\xA3\xA9",
                "the folder can be written (the trial file was removed)");
  return line(/* 文件夹无法写入：Vantrel 不能保存设置 */
              "\xCE\xC4\xBC\xFE\xBC\xD0\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xA3\xBAVantrel "
              "\xB2\xBB\xC4\xDC\xB1\xA3\xB4\xE6\xC9\xE8\xD6\xC3",
              "the folder cannot be written: Vantrel cannot save its settings");
}

ReportLine folderPlaceLine(const FolderFacts& f) {
  // Both halves embed f.path unchanged; only the yes/no words are translated.
  return line(/* 文件夹： */ "\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA" + f.path +
                  /* ；在 Program Files 下： */ "\xA3\xBB\xD4\xDA Program Files \xCF\xC2\xA3\xBA" +
                  yesNoZh(f.underProgramFiles) + /* ；名称可用代码页 936 表示： */
                  "\xA3\xBB\xC3\xFB\xB3\xC6\xBF\xC9\xD3\xC3\xB4\xFA\xC2\xEB\xD2\xB3 936 "
                  "\xB1\xED\xCA\xBE\xA3\xBA" +
                  yesNoZh(f.representableIn936),
              "folder: " + f.path + "; under Program Files: " + yesNoEn(f.underProgramFiles) +
                  "; name representable in code page 936: " + yesNoEn(f.representableIn936));
}

ReportLine echoVerdictLine(EchoVerdict verdict, const Text& from) {
  // Only the ErrorReply and OtherAddress cases use from; it is ignored for the other three
  // verdicts.
  switch (verdict) {
    case EchoVerdict::NotSent:
      return line(/* 没有发送回显：没有可以 ping 的地址 */
                  "\xC3\xBB\xD3\xD0\xB7\xA2\xCB\xCD\xBB\xD8\xCF\xD4\xA3\xBA\xC3\xBB\xD3\xD0\xBF\xC9"
                  "\xD2\xD4 ping \xB5\xC4\xB5\xD8\xD6\xB7",
                  "no echo sent: no address that may be pinged");
    case EchoVerdict::NoReply:
      // The one second stated here matches the time-out of the single echo sent in echoSection.
      return line(/* 不算作手机：1 秒内没有回复 */
                  "\xB2\xBB\xCB\xE3\xD7\xF7\xCA\xD6\xBB\xFA\xA3\xBA"
                  "1 \xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0\xBB\xD8\xB8\xB4",
                  "does not count as the phone: no reply within 1 s");
    case EchoVerdict::ErrorReply:
      return line(/* 不算作手机：回复报告错误（例如路由器报告不可达），来自  */
                  "\xB2\xBB\xCB\xE3\xD7\xF7\xCA\xD6\xBB\xFA\xA3\xBA\xBB\xD8\xB8\xB4\xB1\xA8\xB8"
                  "\xE6\xB4\xED\xCE\xF3\xA3\xA8\xC0\xFD\xC8\xE7\xC2\xB7\xD3\xC9\xC6\xF7\xB1\xA8"
                  "\xB8\xE6\xB2\xBB\xBF\xC9\xB4\xEF\xA3\xA9\xA3\xAC\xC0\xB4\xD7\xD4 " +
                      from,
                  "does not count as the phone: the reply reports an error (a router saying "
                  "unreachable, say), from " +
                      from);
    case EchoVerdict::OtherAddress:
      return line(
          /* 不算作手机：回复来自  */
          "\xB2\xBB\xCB\xE3\xD7\xF7\xCA\xD6\xBB\xFA\xA3\xBA\xBB\xD8\xB8\xB4\xC0\xB4\xD7\xD4 " +
              from + /* ，不是所 ping 的地址 */
              "\xA3\xAC\xB2\xBB\xCA\xC7\xCB\xF9 ping \xB5\xC4\xB5\xD8\xD6\xB7",
          "does not count as the phone: the reply came from " + from +
              ", not from the address pinged");
    case EchoVerdict::ThePhone:
      return line(/* 算作手机：成功的回复来自所 ping 的地址 */
                  "\xCB\xE3\xD7\xF7\xCA\xD6\xBB\xFA\xA3\xBA\xB3\xC9\xB9\xA6\xB5\xC4\xBB\xD8\xB8\xB4"
                  "\xC0\xB4\xD7\xD4\xCB\xF9 ping \xB5\xC4\xB5\xD8\xD6\xB7",
                  "counts as the phone: a successful reply from the very address pinged");
  }
  return ReportLine{};
}

ReportLine subnetLine(const Text& dotted, bool own) {
  if (own)
    return line(
        /* 地址  */ "\xB5\xD8\xD6\xB7 " + dotted +
            /*  在本机的子网内 */ " \xD4\xDA\xB1\xBE\xBB\xFA\xB5\xC4\xD7\xD3\xCD\xF8\xC4\xDA",
        "the address " + dotted + " is on this computer's own subnet");
  return line(/* 地址  */ "\xB5\xD8\xD6\xB7 " + dotted + /*  不在本机的子网内（回显要经过路由器） */
                  " \xB2\xBB\xD4\xDA\xB1\xBE\xBB\xFA\xB5\xC4\xD7\xD3\xCD\xF8\xC4\xDA\xA3\xA8\xBB"
                  "\xD8\xCF\xD4\xD2\xAA\xBE\xAD\xB9\xFD\xC2\xB7\xD3\xC9\xC6\xF7\xA3\xA9",
              "the address " + dotted +
                  " is not on this computer's own subnet (echoes go "
                  "through a router)");
}

ReportLine zeroEchoLine(std::uint32_t replies, std::uint32_t error) {
  // Both counters are printed raw, with no verdict drawn from them.
  return line(/* Windows 对 0.0.0.0 的回显（Vantrel 从不发送）：回复数  */
              "Windows \xB6\xD4 0.0.0.0 \xB5\xC4\xBB\xD8\xCF\xD4\xA3\xA8Vantrel "
              "\xB4\xD3\xB2\xBB\xB7\xA2\xCB\xCD\xA3\xA9\xA3\xBA\xBB\xD8\xB8\xB4\xCA\xFD " +
                  numberToText(replies) +
                  /* ，错误  */ "\xA3\xAC\xB4\xED\xCE\xF3 " + numberToText(error),
              "Windows and an echo to 0.0.0.0 (Vantrel never sends one): replies " +
                  numberToText(replies) + ", error " + numberToText(error));
}

ReportLine runningLine(bool running) {
  if (running)
    return line(/* Vantrel 正在此会话中运行 */
                "Vantrel \xD5\xFD\xD4\xDA\xB4\xCB\xBB\xE1\xBB\xB0\xD6\xD0\xD4\xCB\xD0\xD0",
                "Vantrel is running in this session");
  return line(/* 此会话中没有运行的 Vantrel */
              "\xB4\xCB\xBB\xE1\xBB\xB0\xD6\xD0\xC3\xBB\xD3\xD0\xD4\xCB\xD0\xD0\xB5\xC4 Vantrel",
              "Vantrel is not running in this session");
}

ReportLine reportPlaceLine(const Text& path, bool inTemporaryFolder) {
  // An empty path means no file was written, and it is checked first, so inTemporaryFolder has no
  // effect then.
  if (path.empty())
    return line(/* 报告无法写入文件，只显示在这里 */
                "\xB1\xA8\xB8\xE6\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE\xA3\xAC\xD6\xBB"
                "\xCF\xD4\xCA\xBE\xD4\xDA\xD5\xE2\xC0\xEF",
                "the report could not be written to a file; it is shown here only");
  if (inTemporaryFolder)
    return line(
        /* 程序文件夹无法写入，报告已写入临时文件夹： */
        "\xB3\xCC\xD0\xF2\xCE\xC4\xBC\xFE\xBC\xD0\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xA3\xAC\xB1"
        "\xA8\xB8\xE6\xD2\xD1\xD0\xB4\xC8\xEB\xC1\xD9\xCA\xB1\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA" +
            path,
        "the program folder cannot be written; the report was written to the "
        "temporary folder: " +
            path);
  return line(/* 报告已写入  */ "\xB1\xA8\xB8\xE6\xD2\xD1\xD0\xB4\xC8\xEB " + path,
              "report written to " + path);
}

ReportLine coverReadBackLine(std::size_t index, const platform::ScreenRect& monitor,
                             const platform::ScreenRect* covering) {
  const Text number = numberToText(static_cast<std::int64_t>(index + 1));
  // A null covering pointer is how coveringRectangle reports that no single rectangle holds the
  // monitor. Otherwise the covering rectangle is printed next to the monitor's own.
  if (!covering)
    return line(/* 显示器  */ "\xCF\xD4\xCA\xBE\xC6\xF7 " + number + /*   */ " " +
                    rectText(monitor) + /* ：没有被遮盖窗口完全遮盖 */
                    "\xA3\xBA\xC3\xBB\xD3\xD0\xB1\xBB\xD5\xDA\xB8\xC7\xB4\xB0\xBF\xDA\xCD\xEA\xC8"
                    "\xAB\xD5\xDA\xB8\xC7",
                "monitor " + number + " " + rectText(monitor) +
                    ": not covered entirely by the cover's windows");
  return line(/* 显示器  */ "\xCF\xD4\xCA\xBE\xC6\xF7 " + number + /*   */ " " + rectText(monitor) +
                  /* ：被  */ "\xA3\xBA\xB1\xBB " + rectText(*covering) +
                  /*  完全遮盖 */ " \xCD\xEA\xC8\xAB\xD5\xDA\xB8\xC7",
              "monitor " + number + " " + rectText(monitor) + ": covered entirely by " +
                  rectText(*covering));
}

ReportLine menuLine() {
  return line(
      /* 按 C 检查遮盖，L 检查锁定，S 检查睡眠；按其他键结束 */
      "\xB0\xB4 C \xBC\xEC\xB2\xE9\xD5\xDA\xB8\xC7\xA3\xACL "
      "\xBC\xEC\xB2\xE9\xCB\xF8\xB6\xA8\xA3\xACS "
      "\xBC\xEC\xB2\xE9\xCB\xAF\xC3\xDF\xA3\xBB\xB0\xB4\xC6\xE4\xCB\xFB\xBC\xFC\xBD\xE1\xCA\xF8",
      "press C to check the cover, L the lock, S sleep; any other key ends");
}

ReportLine liveCheckIntro(LiveCheck check) {
  // The three intro lines describe what each live check is about to do before it runs. Like the
  // other switches, an unlisted value gets the empty line after the switch.
  switch (check) {
    case LiveCheck::Cover:
      return line(/* 遮盖检查：现在显示真正的遮盖 3 秒，然后读回每个显示器被遮盖的矩形 */
                  "\xD5\xDA\xB8\xC7\xBC\xEC\xB2\xE9\xA3\xBA\xCF\xD6\xD4\xDA\xCF\xD4\xCA\xBE\xD5\xE6"
                  "\xD5\xFD\xB5\xC4\xD5\xDA\xB8\xC7 3 "
                  "\xC3\xEB\xA3\xAC\xC8\xBB\xBA\xF3\xB6\xC1\xBB\xD8\xC3\xBF\xB8\xF6\xCF\xD4\xCA\xBE"
                  "\xC6\xF7\xB1\xBB\xD5\xDA\xB8\xC7\xB5\xC4\xBE\xD8\xD0\xCE",
                  "cover check: shows the real cover for 3 s, then reads back each monitor's "
                  "covered rectangle");
    case LiveCheck::Lock:
      return line(/* 锁定检查：现在锁定此会话；解锁后报告收到了哪些锁定和解锁通知，在什么时候 */
                  "\xCB\xF8\xB6\xA8\xBC\xEC\xB2\xE9\xA3\xBA\xCF\xD6\xD4\xDA\xCB\xF8\xB6\xA8\xB4\xCB"
                  "\xBB\xE1\xBB\xB0\xA3\xBB\xBD\xE2\xCB\xF8\xBA\xF3\xB1\xA8\xB8\xE6\xCA\xD5\xB5\xBD"
                  "\xC1\xCB\xC4\xC4\xD0\xA9\xCB\xF8\xB6\xA8\xBA\xCD\xBD\xE2\xCB\xF8\xCD\xA8\xD6\xAA"
                  "\xA3\xAC\xD4\xDA\xCA\xB2\xC3\xB4\xCA\xB1\xBA\xF2",
                  "lock check: locks this session now; after the unlock, reports which lock and "
                  "unlock notifications arrived and when");
    case LiveCheck::Sleep:
      return line(
          /* 睡眠检查：现在像 Vantrel
             一样执行“睡眠”；唤醒（或解锁）后报告收到了哪些唤醒通知，以及手机多少秒后再次回应 */
          "\xCB\xAF\xC3\xDF\xBC\xEC\xB2\xE9\xA3\xBA\xCF\xD6\xD4\xDA\xCF\xF1 Vantrel "
          "\xD2\xBB\xD1\xF9\xD6\xB4\xD0\xD0\xA1\xB0\xCB\xAF\xC3\xDF\xA1\xB1\xA3\xBB\xBB\xBD\xD0\xD1"
          "\xA3\xA8\xBB\xF2\xBD\xE2\xCB\xF8\xA3\xA9\xBA\xF3\xB1\xA8\xB8\xE6\xCA\xD5\xB5\xBD\xC1\xCB"
          "\xC4\xC4\xD0\xA9\xBB\xBD\xD0\xD1\xCD\xA8\xD6\xAA\xA3\xAC\xD2\xD4\xBC\xB0\xCA\xD6\xBB\xFA"
          "\xB6\xE0\xC9\xD9\xC3\xEB\xBA\xF3\xD4\xD9\xB4\xCE\xBB\xD8\xD3\xA6",
          "sleep check: takes the \"" + Text(/* 睡眠 */ "\xCB\xAF\xC3\xDF") +
              "\" path now as Vantrel would; after the wake (or "
              "the unlock), reports which resume notifications arrived and how many seconds "
              "the phone took to answer again");
  }
  return ReportLine{};
}

ReportLine notificationArrivedLine(const Text& name, double seconds) {
  // The time is printed with one decimal by secondsText in both languages.
  return line(/* 收到  */ "\xCA\xD5\xB5\xBD " + name + /* ：第  */ "\xA3\xBA\xB5\xDA " +
                  secondsText(seconds) + /*  秒 */ " \xC3\xEB",
              name + " arrived at " + secondsText(seconds) + " s");
}

ReportLine noNotificationLine(const Text& what) {
  return line(/* 没有收到  */ "\xC3\xBB\xD3\xD0\xCA\xD5\xB5\xBD " + what,
              "no " + what + " arrived");
}

ReportLine sleepCallLine(bool called, bool succeeded, double seconds) {
  // Whether the call was made is checked first, so succeeded and seconds are ignored when there
  // was no call. seconds is used only on success, where it is the time the call took to return.
  if (!called)
    return line(/* 没有调用系统的睡眠 */
                "\xC3\xBB\xD3\xD0\xB5\xF7\xD3\xC3\xCF\xB5\xCD\xB3\xB5\xC4\xCB\xAF\xC3\xDF",
                "the system's sleep call was not made");
  if (succeeded)
    return line(
        /* 系统的睡眠调用成功， */
        "\xCF\xB5\xCD\xB3\xB5\xC4\xCB\xAF\xC3\xDF\xB5\xF7\xD3\xC3\xB3\xC9\xB9\xA6\xA3\xAC" +
            secondsText(seconds) + /*  秒后返回（睡眠的时间） */
            " \xC3\xEB\xBA\xF3\xB7\xB5\xBB\xD8\xA3\xA8\xCB\xAF\xC3\xDF\xB5\xC4\xCA\xB1\xBC\xE4\xA3"
            "\xA9",
        "the system's sleep call succeeded and returned after " + secondsText(seconds) +
            " s (the time asleep)");
  return line(
      /* 系统的睡眠调用被拒绝：Vantrel 改为锁定并关闭显示器 */
      "\xCF\xB5\xCD\xB3\xB5\xC4\xCB\xAF\xC3\xDF\xB5\xF7\xD3\xC3\xB1\xBB\xBE\xDC\xBE\xF8\xA3\xBAVant"
      "rel \xB8\xC4\xCE\xAA\xCB\xF8\xB6\xA8\xB2\xA2\xB9\xD8\xB1\xD5\xCF\xD4\xCA\xBE\xC6\xF7",
      "the system's sleep call was refused: Vantrel locks and turns the displays off "
      "instead");
}

ReportLine phoneBackLine(bool answered, double seconds) {
  // seconds has two meanings: the time the phone took to answer when it did, and otherwise the
  // length of the wait it failed to answer within.
  if (answered)
    return line(
        /* 手机在唤醒（或解锁）后  */
        "\xCA\xD6\xBB\xFA\xD4\xDA\xBB\xBD\xD0\xD1\xA3\xA8\xBB\xF2\xBD\xE2\xCB\xF8\xA3\xA9\xBA"
        "\xF3 " +
            secondsText(seconds) + /*  秒再次回应 */ " \xC3\xEB\xD4\xD9\xB4\xCE\xBB\xD8\xD3\xA6",
        "the phone answered again " + secondsText(seconds) + " s after the wake (or the unlock)");
  return line(
      /* 手机在唤醒（或解锁）后  */
      "\xCA\xD6\xBB\xFA\xD4\xDA\xBB\xBD\xD0\xD1\xA3\xA8\xBB\xF2\xBD\xE2\xCB\xF8\xA3\xA9\xBA\xF3"
      " " +
          secondsText(seconds) +
          /*  秒内没有回应 */ " \xC3\xEB\xC4\xDA\xC3\xBB\xD3\xD0\xBB\xD8\xD3\xA6",
      "the phone did not answer within " + secondsText(seconds) + " s of the wake (or the unlock)");
}

// ---- Sections ---------------------------------------------------------------------------------

Report sleepSection() {
  // Reads the power capabilities and the console-session flag at the moment of the call, so the
  // line shows what a sleep would do right now.
  return {sleepPathLine(sleepPath(platform::powerCapabilities(), platform::inConsoleSession()))};
}

Report monitorSection(const std::vector<MonitorFacts>& monitors) {
  Report report;
  std::vector<platform::ScreenRect> rects;
  // The rectangles are collected in the same order as the monitor lines, so index i in the
  // uncovered list names the monitor on line i + 1.
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    report.push_back(monitorLine(i, monitors[i]));
    rects.push_back(monitors[i].rect);
  }
  const CoverLayout layout = currentCoverLayout();
  // Coverage is judged against the pictures placed on screen, not the cover window itself. A
  // monitor counts as covered only if one picture holds it entirely.
  report.push_back(
      coverLayoutLine(layout, rects.size(), uncoveredMonitors(rects, picturesOnScreen(layout))));
  return report;
}

Report settingsSection(const std::vector<platform::ScreenRect>& monitors) {
  Report report;
  // The three setting files are read in a fixed order. Each gives either an unread line or a line
  // with its parsed content, so there is at most one line per file.
  SettingFileText file = readSettingText(kAddressFile);
  Text text = file.text;
  if (!unreadLine(
          file.state, kAddressFile, /* Vantrel 启动时显示设置提示 */
          "Vantrel \xC6\xF4\xB6\xAF\xCA\xB1\xCF\xD4\xCA\xBE\xC9\xE8\xD6\xC3\xCC\xE1\xCA\xBE",
          "Vantrel starts with the setup prompt", report)) {
    // The address is trimmed before it is resolved, but the quoted text shows the file's raw
    // content, so stray spaces stay visible in the report.
    const Text resolved = resolveAddress(trimText(text));
    Text zh =
        /* ：地址 “ */ "\xA3\xBA\xB5\xD8\xD6\xB7 \xA1\xB0" + text + /* ” →  */ "\xA1\xB1 \xA1\xFA ";
    Text en = ": address \"" + text + "\" -> ";
    // Three outcomes in order: nothing resolved, resolved to an address the probe refuses, or
    // resolved to a probe-able address. Only the last is shown bare.
    if (resolved.empty()) {
      zh += /* 无法解析 */ "\xCE\xDE\xB7\xA8\xBD\xE2\xCE\xF6";
      en += "cannot be resolved";
    } else if (!mayBeProbed(resolved)) {
      zh += resolved + /* ，Vantrel 从不 ping 这个地址 */
            "\xA3\xACVantrel \xB4\xD3\xB2\xBB ping \xD5\xE2\xB8\xF6\xB5\xD8\xD6\xB7";
      en += resolved + ", an address Vantrel never pings";
    } else {
      zh += resolved;
      en += resolved;
    }
    report.push_back(line(fileLabel(kAddressFile) + zh, fileLabel(kAddressFile) + en));
  }

  file = readSettingText(kPeriodFile);
  text = file.text;
  if (!unreadLine(file.state, kPeriodFile,
                  /* 周期框为空 */ "\xD6\xDC\xC6\xDA\xBF\xF2\xCE\xAA\xBF\xD5",
                  "the period box is empty", report)) {
    const std::int32_t periodMs = periodMsFromText(text);
    Text zh =
        /* ：周期 “ */ "\xA3\xBA\xD6\xDC\xC6\xDA \xA1\xB0" + text + /* ” →  */ "\xA1\xB1 \xA1\xFA ";
    Text en = ": period \"" + text + "\" -> ";
    // This follows the start-up rule: a non-positive period leaves the monitoring timer off and
    // the main window visible.
    if (periodMs > 0) {
      zh +=
          numberToText(periodMs) + /*  毫秒 ping 一次 */ " \xBA\xC1\xC3\xEB ping \xD2\xBB\xB4\xCE";
      en += "a ping every " + numberToText(periodMs) + " ms";
    } else {
      zh += /* 不是正数：时钟不启动，主窗口保持显示 */
          "\xB2\xBB\xCA\xC7\xD5\xFD\xCA\xFD\xA3\xBA\xCA\xB1\xD6\xD3\xB2\xBB\xC6\xF4\xB6\xAF\xA3\xAC"
          "\xD6\xF7\xB4\xB0\xBF\xDA\xB1\xA3\xB3\xD6\xCF\xD4\xCA\xBE";
      en += "not positive: the timer does not start and the main window stays up";
    }
    report.push_back(line(fileLabel(kPeriodFile) + zh, fileLabel(kPeriodFile) + en));
  }

  file = readSettingText(kThresholdFile);
  text = file.text;
  if (!unreadLine(file.state, kThresholdFile, /* 次数框为空（按 0 计） */
                  "\xB4\xCE\xCA\xFD\xBF\xF2\xCE\xAA\xBF\xD5\xA3\xA8\xB0\xB4 0 \xBC\xC6\xA3\xA9",
                  "the threshold box is empty (counts as 0)", report)) {
    const std::int32_t threshold = thresholdFromText(text);
    // Widened to 64 bits before adding one, so a threshold of INT32_MAX cannot overflow. A
    // threshold of 3 reads "miss 4 in a row".
    const Text acting = numberToText(static_cast<std::int64_t>(threshold) + 1);
    report.push_back(line(
        fileLabel(kThresholdFile) + /* ：次数 “ */ "\xA3\xBA\xB4\xCE\xCA\xFD \xA1\xB0" + text +
            /* ” →  */ "\xA1\xB1 \xA1\xFA " + numberToText(threshold) +
            /* ，连续第  */ "\xA3\xAC\xC1\xAC\xD0\xF8\xB5\xDA " + acting +
            /*  次未回应时执行离开动作 */
            " \xB4\xCE\xCE\xB4\xBB\xD8\xD3\xA6\xCA\xB1\xD6\xB4\xD0\xD0\xC0\xEB\xBF\xAA\xB6\xAF\xD7"
            "\xF7",
        fileLabel(kThresholdFile) + ": threshold \"" + text + "\" -> " + numberToText(threshold) +
            ", the leave action comes at miss " + acting + " in a row"));
  }

  // The picture as the cover decodes it: at the scale that still covers the largest monitor.
  Bytes bytes;
  const Text picturePath = programDirectory + "\\SG.jpg";
  // A failed read is split into missing and unreadable by a second check. Either way the section
  // ends here, since there are no bytes to decode.
  if (!platform::readWholeFile(picturePath, bytes)) {
    if (platform::fileExists(picturePath))
      report.push_back(line(/* SG.jpg：存在但无法读取：遮盖为黑色 */
                            "SG."
                            "jpg\xA3\xBA\xB4\xE6\xD4\xDA\xB5\xAB\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1"
                            "\xA3\xBA\xD5\xDA\xB8\xC7\xCE\xAA\xBA\xDA\xC9\xAB",
                            "SG.jpg: exists but cannot be read: the cover is black"));
    else
      report.push_back(line(
          /* SG.jpg：不存在：遮盖为黑色 */
          "SG.jpg\xA3\xBA\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xBA\xD5\xDA\xB8\xC7\xCE\xAA\xBA\xDA\xC9\xAB",
          "SG.jpg: missing: the cover is black"));
    return report;
  }
  const platform::ScreenRect primary = platform::primaryScreenSize();
  // Starts from the primary screen's right and bottom, then takes the largest width and the
  // largest height separately. Monitors of 1920 x 1080 and 1280 x 1440 therefore give 1920 x 1440,
  // which no single monitor has.
  int width = primary.right, height = primary.bottom;
  for (const platform::ScreenRect& m : monitors) {
    width = std::max(width, m.right - m.left);
    height = std::max(height, m.bottom - m.top);
  }
  const Picture picture = decodePicture(bytes, width, height);
  const Text size = numberToText(static_cast<std::int64_t>(bytes.size()));
  // An empty decode result is the only failure signal; one message covers damaged data, non-JPEG
  // data and sizes too large to decode.
  if (picture.empty())
    report.push_back(
        line(/* SG.jpg（ */ "SG.jpg\xA3\xA8" + size +
                 /*  字节）：无法解码（损坏、不是 JPEG 或过大）：遮盖为黑色 */
                 " \xD7\xD6\xBD\xDA\xA3\xA9\xA3\xBA\xCE\xDE\xB7\xA8\xBD\xE2\xC2\xEB\xA3\xA8\xCB\xF0"
                 "\xBB\xB5\xA1\xA2\xB2\xBB\xCA\xC7 JPEG "
                 "\xBB\xF2\xB9\xFD\xB4\xF3\xA3\xA9\xA3\xBA\xD5\xDA\xB8\xC7\xCE\xAA\xBA\xDA\xC9\xAB",
             "SG.jpg (" + size +
                 " bytes): cannot be decoded (damaged, not a JPEG, or "
                 "too large): the cover is black"));
  else
    report.push_back(line(
        /* SG.jpg（ */ "SG.jpg\xA3\xA8" + size +
            /*  字节）：解码为  */ " \xD7\xD6\xBD\xDA\xA3\xA9\xA3\xBA\xBD\xE2\xC2\xEB\xCE\xAA " +
            sizeText(picture.width, picture.height),
        "SG.jpg (" + size + " bytes): decoded at " + sizeText(picture.width, picture.height)));
  return report;
}

// Returns the address file's text untrimmed; callers trim it before resolving.
Text savedAddress() { return readSettingText(kAddressFile).text; }

Report echoSection(const std::vector<Subnet>& subnets) {
  Report report;
  const Text saved = savedAddress();
  const Text resolved = resolveAddress(trimText(saved));
  // An address that cannot be resolved, or that the probe would never send to, gets a single "no
  // echo sent" line and no network traffic.
  if (resolved.empty() || !mayBeProbed(resolved)) {
    report.push_back(echoVerdictLine(EchoVerdict::NotSent, Text()));
  } else {
    // As probeDevice sends it: one echo of the dotted text, 1 s time-out.
    const platform::EchoReply reply = platform::sendEcho(resolved);
    // An empty sender is shown as "-" so both halves keep their shape.
    const Text from = reply.from.empty() ? Text("-") : reply.from;
    const Text replies = numberToText(reply.replies), status = numberToText(reply.status),
               roundTrip = numberToText(reply.roundTripTime);
    // The raw reply count, status, round-trip time and sender come first. The verdict and subnet
    // lines that follow interpret those same numbers.
    report.push_back(line(
        /* 回显  */ "\xBB\xD8\xCF\xD4 " + resolved + /* ：回复  */ "\xA3\xBA\xBB\xD8\xB8\xB4 " +
            replies + /*  个，状态  */ " \xB8\xF6\xA3\xAC\xD7\xB4\xCC\xAC " + status +
            /* ，往返  */ "\xA3\xAC\xCD\xF9\xB7\xB5 " + roundTrip +
            /*  毫秒，来自  */ " \xBA\xC1\xC3\xEB\xA3\xAC\xC0\xB4\xD7\xD4 " + from,
        "echo to " + resolved + ": " + replies + " replies, status " + status + ", round trip " +
            roundTrip + " ms, from " + from));
    // The verdict is taken against the resolved address, the destination the echo was actually
    // sent to.
    report.push_back(echoVerdictLine(echoVerdict(reply, resolved), from));
    report.push_back(subnetLine(resolved, onOwnSubnet(resolved, subnets)));
  }
  return report;
}
