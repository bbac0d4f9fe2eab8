// The simulated platform: a message queue with nested dispatch, a virtual millisecond clock that
// drives 时钟1 and scripted events, the main window's controls, tray icon and message boxes, a
// scripted network, a process table, real files in a temporary program directory and a modal
// lock window. It implements platform/platform.h (apart from the pieces in sim_net.cpp) and the
// test-control API of sim.h.
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <stdlib.h>

#include "app/program.h"
#include "monitor/desk.h"
#include "monitor/monitor.h"
#include "monitor/probe.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_net.h"
#include "ui/lock_cover.h"
#include "ui/main_window.h"

namespace {

using platform::Control;

// Sentinel for "no deadline" in virtual milliseconds: nextEventDue returns it when nothing is
// scheduled or timed, and waitUntil then throws IdleError instead of waiting.
constexpr std::uint64_t kForever = UINT64_MAX;
// 2 × 24 × 60 × 60 × 1000 = 172,800,000 ms; setClock throws RunawayError rather than move past it,
// and setTimeLimit replaces it for one test.
constexpr std::uint64_t kDefaultTimeLimit = 2ull * 24 * 60 * 60 * 1000;  // two virtual days
// One cap shared by two checks: dispatchAll counts dispatches while the clock stands still, and
// waitUntil counts waits that cannot move the clock.
constexpr int kMessagesWithoutTimePassing = 1'000'000;
// Sizes the controls array; control() indexes it by the Control enum's value, so every Control
// must map below this count.
constexpr int kControlCount = 8;
// Status panes 0 to 3; setStatusPaneText silently ignores other indexes and paneText answers an
// empty text for them.
constexpr int kPaneCount = 4;
// " Run"
const char* const kInitialPane0 = " Run";
// "  电脑配对设备 Windows可以知道你何时离开"
const char* const kInitialPane3 =
    "  \xB5\xE7\xC4\xD4\xC5\xE4\xB6\xD4\xC9\xE8\xB1\xB8 Windows"
    "\xBF\xC9\xD2\xD4\xD6\xAA\xB5\xC0\xC4\xE3\xBA\xCE\xCA\xB1\xC0\xEB\xBF\xAA";

// One queued item; kind selects the field dispatchOne uses: call for Call, action for Script, code
// for Session and Power. LockClose, DisplayChange and LockTimer carry nothing.
struct Message {
  enum class Kind { Call, Script, LockClose, DisplayChange, LockTimer, Session, Power } kind;
  void (*call)() = nullptr;
  std::function<void()> action;
  std::uint32_t code = 0;  // Session, Power: the event
};

// Defaults are an empty, visible, unchecked control; initialControls resets every control to them
// before setting the few exceptions.
struct ControlState {
  Text text;
  bool visible = true;
  bool checked = false;
};

// span indexes lockSpans, so the record outlives the window; open turns false when the window
// closes, but the entry stays in lockWindows until its own openLockWindowModal call pops it.
struct LockWindow {
  std::size_t span;
  bool open;
};

// All mutable state of the simulated platform; sim::reset replaces it with a fresh World, so every
// default here is the state a test starts from.
struct World {
  std::uint64_t timeLimit = kDefaultTimeLimit;

  // Queue: posted messages (scripted events join it when they fall due), the quit flag, which
  // like WM_QUIT comes after posted messages and before timer ticks, and the timer.
  std::deque<Message> posted;
  // Set by postQuit and cleared only by runMessageLoop; nested loops stop when they see it but
  // leave it set for the outer loop.
  bool quit = false;
  // Keyed by (due elapsed time, sequence): the map's order gives the earliest event first, and the
  // sequence keeps events due at the same time in the order they were scheduled.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> scheduled;
  std::uint64_t scheduleSequence = 0;
  // Bumped by every delayed call made or dropped: only the latest one still pending runs.
  std::uint64_t delayedCallGeneration = 0;
  // Raised by each message box and lock window for as long as its nested loop runs;
  // sim::modalDepth reports it.
  int modalDepth = 0;
  int waits = 0;
  // Counts consecutive waits that could not move the clock; setClock zeroes it whenever time
  // actually passes.
  int waitsWithoutProgress = 0;

  bool timerRunning = false;
  std::uint32_t timerPeriod = 0;
  // Held in elapsed milliseconds like vt(), not in clock time; sim::timerNextDue adds clockStart
  // to report it.
  std::uint64_t timerNextDue = 0;
  std::vector<sim::TimerChange> timerChanges;
  std::function<void()> beforeTick, afterTick;
  // tickDepth is above 1 only while a tick handler runs a nested loop that dispatches another
  // tick; maxTickDepth keeps the highest value seen.
  int tickDepth = 0, maxTickDepth = 0;
  std::vector<sim::TickRecord> ticks;

  bool mainCreated = false, mainVisible = false, mainEnabled = true, failMainWindow = false;
  std::vector<sim::VisibilityChange> visibility;
  std::array<ControlState, kControlCount> controls;
  std::array<Text, kPaneCount> panes;
  std::vector<sim::PaneWrite> paneWrites;

  std::vector<sim::MessageBoxRecord> boxes;
  // Indexes into boxes of the boxes whose loops still run, innermost last; boxDismissed runs
  // parallel to boxes and is what each loop watches.
  std::vector<std::size_t> openBoxes;
  std::vector<bool> boxDismissed;
  // How long each box stays open in virtual ms; sim::kUntilDismissed keeps it open until
  // dismissMessageBox.
  std::uint32_t boxHold = 0;

  sim::TrayIcon tray;
  bool failTray = false;

  // Keyed by dotted address; an address with no entry behaves like a silent one in sendEcho.
  std::map<Text, sim::Device> devices;
  std::map<Text, Text> names;
  // Answered for an empty host name; sim::reset and setOwnAddress give it an answering device
  // entry.
  Text ownAddress = "127.0.0.1";
  std::vector<sim::Echo> echoes;
  std::function<void(std::size_t)> beforeEcho;
  std::vector<Text> lookUps;

  std::vector<sim::ProgramStart> programStarts;
  bool failPrograms = false;
  std::vector<sim::SleepRequest> sleepRequests;
  bool failSleep = false;
  platform::PowerCapabilities power{true, true, false};
  bool consoleSession = true;
  std::vector<std::uint32_t> displaysOff;
  bool otherInstance = false, claimed = false;
  std::vector<Text> instanceShowRequests;

  std::string directory, currentDirectory;
  bool ownerToolWindow = false;
  std::vector<sim::FileWrite> fileWrites;
  // Both sets hold names relative to the program directory, as nameInDirectory produces them, so a
  // path elsewhere matches only by its full text.
  std::set<std::string> failingWrites;
  std::set<std::string> failingReads;

  std::vector<sim::LockSpan> lockSpans;
  std::vector<LockWindow> lockWindows;  // innermost last
  // lockDepth counts lock windows whose loops are running; maxLockDepth keeps the highest value,
  // so nested openings show up in tests.
  int lockOpenings = 0, lockCloseRequests = 0, lockDepth = 0, maxLockDepth = 0;
  CoverLayout cover;  // as the open lock window last placed itself

  // Monitors as the system reports them, and who holds the foreground and the keyboard.
  std::vector<platform::ScreenRect> monitors{{0, 0, 1280, 1024}};
  // lockForeground and lockFocus together mean the lock window has the keyboard; inputJoined
  // follows joinForegroundInput; refuseForeground makes plain foreground requests fail.
  bool lockForeground = false, lockFocus = false, refuseForeground = false, inputJoined = false;
  int foregroundRequests = 0;
  // The foreground thread does not answer; joins attempted (at the hung check, each time).
  bool foregroundHung = false;
  std::vector<std::uint32_t> joinAttempts;
  bool lockTimerRunning = false;
  // Nothing visible lies above the open lock window; how often it was raised.
  bool lockOnTop = false;
  int lockRaises = 0;

  // Misuse of the platform API is recorded here rather than thrown, and the call mostly goes on;
  // tests read the list through sim::violations.
  std::vector<std::string> violations;
};

// A function-local static, built on first use; sim::reset assigns a fresh World over it rather
// than building a new one.
World& world() {
  static World w;
  return w;
}

// The clock is read by the page fetch worker's thread too.
std::atomic<std::uint32_t> clockStart{0};
// sim::now adds the two and truncates to 32 bits, so the clock wraps: a start of 0xFFFFFF00 and
// 0x200 elapsed read as 0x100. Elapsed time itself is 64-bit and never wraps.
std::atomic<std::uint64_t> clockElapsed{0};

// Removes the last program directory when the test program ends.
struct DirectoryCleanup {
  std::string path;
  ~DirectoryCleanup() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};
DirectoryCleanup lastDirectory;

void violation(std::string what) { world().violations.push_back(std::move(what)); }

// Elapsed virtual ms since the last reset; every deadline and due time in this file is measured on
// this scale.
std::uint64_t vt() { return clockElapsed.load(); }

// Scripted events that have fallen due join the queue, in order of time.
void releaseDue() {
  // Extracting the node moves the stored function into the queue without copying it; only events
  // due at or before the current time move.
  World& w = world();
  while (!w.scheduled.empty() && w.scheduled.begin()->first.first <= vt()) {
    auto node = w.scheduled.extract(w.scheduled.begin());
    w.posted.push_back(Message{Message::Kind::Script, nullptr, std::move(node.mapped())});
  }
}

// Never moves the clock backwards; a target past the limit throws before the store, so the clock
// keeps its old value.
void setClock(std::uint64_t target) {
  World& w = world();
  if (target <= vt()) return;
  if (target > w.timeLimit) {
    throw sim::RunawayError("virtual time ran past the test's limit of " +
                            std::to_string(w.timeLimit) + " ms");
  }
  clockElapsed.store(target);
  w.waitsWithoutProgress = 0;
  // Releasing here means any events that fall due as time moves are queued at once, behind
  // messages already posted.
  releaseDue();
}

bool timerDue() {
  const World& w = world();
  return w.timerRunning && w.timerNextDue <= vt();
}

// Releases due events first so an event due at exactly the current time counts as ready; a quit
// flag hides timer ticks but not posted messages.
bool readyNow() {
  releaseDue();
  const World& w = world();
  return !w.posted.empty() || (!w.quit && timerDue());
}

std::uint64_t nextEventDue() {
  // Posted messages are not considered here: callers ask readyNow first, so this is only reached
  // with the queue empty.
  const World& w = world();
  std::uint64_t next = kForever;
  if (!w.scheduled.empty()) next = w.scheduled.begin()->first.first;
  // Once the quit message is queued, timer ticks wait behind it.
  if (w.timerRunning && !w.quit) next = std::min(next, w.timerNextDue);
  return next;
}

// Waits until a message is ready or the clock reaches deadline; dispatches nothing.
void waitUntil(std::uint64_t deadline) {
  // Example: at 1000 with deadline 5000 and the timer due at 1100, the clock jumps to 1100. When
  // the deadline has already passed, the clock cannot move and the wait only counts toward the
  // runaway limit.
  if (readyNow()) return;
  const std::uint64_t target = std::min(deadline, nextEventDue());
  if (target == kForever) throw sim::IdleError("waiting forever with nothing left to happen");
  if (target <= vt() && ++world().waitsWithoutProgress > kMessagesWithoutTimePassing) {
    throw sim::RunawayError("waiting again and again without time passing");
  }
  setClock(target);
}

void closeInnermostLockWindow() {
  // Searches from the innermost window outwards and closes only the first open one, so each
  // LockClose message closes one window; the entry itself is popped later by its own opening call.
  World& w = world();
  for (auto it = w.lockWindows.rbegin(); it != w.lockWindows.rend(); ++it) {
    if (!it->open) continue;
    it->open = false;
    w.lockSpans[it->span].closed = true;
    w.lockSpans[it->span].closedAt = sim::now();
    w.lockForeground = w.lockFocus = false;
    return;
  }
}

// Restores a counter when a handler throws (a runaway test), so the world stays consistent.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

void dispatchTick() {
  World& w = world();
  // Missed periods coalesce into this one tick, as with WM_TIMER.
  const std::uint64_t missed = (vt() - w.timerNextDue) / w.timerPeriod + 1;
  w.timerNextDue += missed * w.timerPeriod;
  DepthGuard nesting(w.tickDepth);
  w.maxTickDepth = std::max(w.maxTickDepth, w.tickDepth);
  // The record is reached by index, not by reference, because nested ticks push to ticks during
  // the handlers and may move the vector's storage.
  const std::size_t index = w.ticks.size();
  w.ticks.push_back({w.tickDepth, sim::now(), 0});
  if (w.beforeTick) w.beforeTick();
  monitorTick();
  if (w.afterTick) w.afterTick();
  w.ticks[index].endedAt = sim::now();
}

// Dispatches one message; false when none is ready (or only the quit message is).
bool dispatchOne() {
  // Posted messages and released events come first, then one timer tick; a tick is dispatched only
  // with the queue empty and no quit pending, as WM_TIMER is.
  World& w = world();
  releaseDue();
  if (!w.posted.empty()) {
    // The message is taken off the queue before it runs, so its handler can post more or run a
    // nested loop without seeing it again.
    Message message = std::move(w.posted.front());
    w.posted.pop_front();
    switch (message.kind) {
      case Message::Kind::Call: message.call(); break;
      case Message::Kind::Script: message.action(); break;
      case Message::Kind::LockClose: closeInnermostLockWindow(); break;
      case Message::Kind::DisplayChange:  // WM_DISPLAYCHANGE: the open window follows
        if (platform::lockWindowOpen()) w.cover = currentCoverLayout();
        break;
      case Message::Kind::LockTimer:  // the lock window's 10 ms tick, while its timer runs
        if (platform::lockWindowOpen() && w.lockTimerRunning) onCoverTick();
        break;
      case Message::Kind::Session: onSessionChange(message.code); break;
      case Message::Kind::Power: onPowerEvent(message.code); break;
    }
    return true;
  }
  if (!w.quit && timerDue()) {
    dispatchTick();
    return true;
  }
  return false;
}

void dispatchAll() {
  // The count grows only while the clock still shows the value it had on entry; once a handler has
  // moved the clock, this call keeps dispatching without the cap.
  const std::uint64_t startedAt = vt();
  int dispatched = 0;
  while (dispatchOne()) {
    if (vt() != startedAt) {
      dispatched = 0;
    } else if (++dispatched > kMessagesWithoutTimePassing) {
      throw sim::RunawayError("messages keep coming without time passing");
    }
  }
}

// A nested message loop that runs until done() holds. Like a modal loop on Windows, it also
// ends when it meets the quit message, which stays queued for the outer loop.
template <typename Done>
void nestedLoop(Done done, std::uint64_t deadline = kForever) {
  // Each round dispatches everything ready, then waits for the next event or the deadline; done()
  // is checked between the two so a handler that ends the loop stops it before another wait.
  while (!done() && vt() < deadline) {
    dispatchAll();
    if (done() || world().quit) break;
    waitUntil(deadline);
  }
}

ControlState& control(Control c) { return world().controls[static_cast<int>(c)]; }

// Only 编辑框2 and 编辑框3 have change handlers; text set on the other boxes notifies nothing.
void fireTextChanged(Control box) {
  if (box == Control::编辑框2) onPeriodTextChanged();
  if (box == Control::编辑框3) onThresholdTextChanged();
}

// In code page 936 a byte from 0x81 to 0xFE starts a two-byte character; single-byte characters
// lie below 0x80.
bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Character boundaries of a code page 936 text (a lead byte and its trail byte are one).
std::vector<std::size_t> characterStarts(const Text& text) {
  // Example: "a", a lead byte, a trail byte gives starts {0, 1}. A lead byte at the very end, with
  // no trail byte, counts as one character on its own.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    i += (isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  return starts;
}

// Virtual-key code of a typed character, as WM_KEYDOWN reports it.
int keyCodeOf(const Text& character) {
  // A multi-byte character has no key of its own; lower-case letters map to their upper-case
  // codes, so 'a' gives 0x41 like 'A'.
  if (character.size() != 1) return 0xE5;  // VK_PROCESSKEY: an input method delivers it
  const char c = character[0];
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
  if (c == '.') return 0xBE;  // VK_OEM_PERIOD
  if (c == '-') return 0xBD;  // VK_OEM_MINUS
  return 0xE5;
}

bool isEditBox(Control c) {
  return c == Control::编辑框1 || c == Control::编辑框2 || c == Control::编辑框3 ||
         c == Control::编辑框4;
}

bool isRadio(Control c) {
  return c == Control::单选框1 || c == Control::单选框6 || c == Control::单选框3;
}

// Whether the user can reach a control: the window shown and enabled, and the setup panel
// either showing (its own controls) or not covering the settings.
bool reachable(Control c) {
  const World& w = world();
  if (!w.mainCreated || !w.mainVisible || !w.mainEnabled) return false;
  // While 分组框5 is visible the setup panel covers the window: only 编辑框4 can be reached; while it is
  // hidden, every control except 编辑框4 can.
  const bool panelShown = world().controls[static_cast<int>(Control::分组框5)].visible;
  return c == Control::编辑框4 ? panelShown : !panelShown;
}

bool isDottedLiteral(const Text& text) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    int value = 0;
    // The digit cap stops the read at four digits, so a run such as "1234" is rejected by digits >
    // 3 instead of overflowing value.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      value = value * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

std::string hostPath(const Text& path) {
  // Backslash-separated paths given by the program are turned into forward-slash paths for the
  // host's file system.
  std::string converted = path;
  std::replace(converted.begin(), converted.end(), '\\', '/');
  return converted;
}

std::string nameInDirectory(const std::string& path) {
  // Strips the program directory and its slash, so failReadsOf and failWritesTo can name files as
  // "x" or "sub/x"; other paths come back unchanged.
  const std::string prefix = world().directory + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

void initialControls() {
  World& w = world();
  // Every control becomes empty, visible and unchecked, then 分组框5 is hidden, 单选框1 checked and the
  // panes set to their initial texts.
  for (ControlState& c : w.controls) c = ControlState{};
  control(Control::分组框5).visible = false;
  control(Control::单选框1).checked = true;
  w.panes = {kInitialPane0, "", "", kInitialPane3};
}

}  // namespace

// ---- platform/platform.h ----------------------------------------------------------------------

namespace platform {

Text executableDirectory() { return world().directory; }
void setCurrentDirectory(const Text& directory) { world().currentDirectory = directory; }
void createOwnerToolWindow() { world().ownerToolWindow = true; }

bool claimProgramDirectory(const Text& directory) {
  World& w = world();
  // A wrong directory is recorded but the claim still goes ahead; only another running instance or
  // an earlier claim in this run makes it fail.
  if (directory != w.directory) violation("claimProgramDirectory: not the program directory");
  if (w.otherInstance || w.claimed) return false;
  w.claimed = true;
  return true;
}

void showFirstInstance(const Text& directory) { world().instanceShowRequests.push_back(directory); }

bool createMainWindow() {
  World& w = world();
  if (w.mainCreated) violation("createMainWindow: the main window exists already");
  // A failed creation leaves mainCreated false and the earlier controls untouched.
  if (w.failMainWindow) return false;
  // The window starts hidden and enabled, with fresh controls and panes.
  w.mainCreated = true;
  w.mainVisible = false;
  w.mainEnabled = true;
  initialControls();
  return true;
}

void setMainWindowVisible(bool visible) {
  World& w = world();
  w.mainVisible = visible;
  w.visibility.push_back({visible, sim::now()});
}

bool mainWindowVisible() { return world().mainVisible; }

void showMainWindowInFront() {
  World& w = world();
  w.mainVisible = true;
  // The third field marks a show that also brought the window to the front, unlike
  // setMainWindowVisible.
  w.visibility.push_back({true, sim::now(), true});
}

Text controlText(Control c) { return control(c).text; }

void setControlText(Control c, const Text& text) {
  // Both checks only record; the text is still stored and, for 编辑框2 and 编辑框3, the change handler
  // still runs, as it does when the user types.
  if (text.find('\0') != Text::npos) violation("setControlText: a text holding a zero byte");
  if (!isEditBox(c) && c != Control::分组框5) violation("setControlText: not a text control");
  control(c).text = text;
  fireTextChanged(c);
}

bool controlChecked(Control c) { return control(c).checked; }
void setControlVisible(Control c, bool visible) { control(c).visible = visible; }
bool controlVisible(Control c) { return control(c).visible; }

void setStatusPaneText(int pane, const Text& text) {
  World& w = world();
  // An out-of-range pane is neither stored nor recorded in paneWrites.
  if (pane < 0 || pane >= kPaneCount) return;
  w.panes[pane] = text;
  w.paneWrites.push_back({pane, text, sim::now()});
}

void startMonitorTimer(std::uint32_t periodMs) {
  World& w = world();
  if (periodMs == 0) violation("startMonitorTimer: period 0");
  // Like SetTimer: a period below the minimum is raised to it.
  w.timerPeriod = std::max<std::uint32_t>(periodMs, 10);
  w.timerRunning = true;
  w.timerNextDue = vt() + w.timerPeriod;
  w.timerChanges.push_back({true, periodMs, sim::now()});
}

void stopMonitorTimer() {
  World& w = world();
  w.timerRunning = false;
  w.timerChanges.push_back({false, 0, sim::now()});
}

bool addTrayIcon(std::uint32_t id, std::uint32_t callbackMessage, const Text& tip) {
  World& w = world();
  if (w.failTray) return false;
  w.tray = sim::TrayIcon{true, id, callbackMessage, tip};
  return true;
}

void showMessageBox(const Text& text, const Text& caption, std::uint32_t style) {
  World& w = world();
  // Boxes are tracked by index because a handler running inside this box's loop may open further
  // boxes and grow the vectors.
  const std::size_t index = w.boxes.size();
  w.boxes.push_back({text, caption, style, sim::now(), 0, w.mainVisible});
  w.boxDismissed.push_back(false);
  w.openBoxes.push_back(index);
  // Example: a hold of 3000 at 1000 keeps the box open until 4000; a hold of 0 ends the nested
  // loop at once, leaving only the dispatchAll below.
  const std::uint64_t until = w.boxHold == sim::kUntilDismissed ? kForever : vt() + w.boxHold;
  {
    DepthGuard modal(w.modalDepth);
    dispatchAll();  // even a box dismissed at once runs its message loop briefly
    nestedLoop([&] { return static_cast<bool>(w.boxDismissed[index]); }, until);
  }
  // Marked dismissed here too, so a box ended by its hold time or by the quit message is reported
  // as dismissed.
  w.boxDismissed[index] = true;
  w.boxes[index].dismissedAt = sim::now();
  w.openBoxes.erase(std::find(w.openBoxes.begin(), w.openBoxes.end(), index));
}

std::uint32_t tickCount() { return sim::now(); }
void dispatchPendingMessages() { dispatchAll(); }

void waitForMessages(std::uint32_t timeoutMs) {
  // Returns once a message is ready or timeoutMs has passed on the virtual clock; dispatches
  // nothing itself.
  ++world().waits;
  waitUntil(vt() + timeoutMs);
}

void postCall(void (*fn)()) {
  world().posted.push_back(Message{Message::Kind::Call, fn, {}});
}

void callAfter(std::uint32_t delayMs, void (*fn)()) {
  // Each new delayed call bumps the generation, and the scheduled action runs fn only if no later
  // call or cancel bumped it since. Example: callAfter(100, f), then callAfter(50, g): g runs at
  // 50, f at 100 finds a newer generation and does nothing.
  const std::uint64_t generation = ++world().delayedCallGeneration;
  sim::after(delayMs, [generation, fn] {
    if (world().delayedCallGeneration != generation) return;
    // Bumped before fn runs, so a callAfter made by fn itself gets a newer generation and stays
    // pending.
    ++world().delayedCallGeneration;
    fn();
  });
}

void cancelDelayedCall() { ++world().delayedCallGeneration; }

void runMessageLoop() {
  World& w = world();
  for (;;) {
    dispatchAll();
    // The flag is cleared on the way out so a later loop does not end at once.
    if (w.quit) {
      w.quit = false;
      return;
    }
    // Throws IdleError when nothing is posted, scheduled or timed, rather than hang the test.
    waitUntil(kForever);
  }
}

void postQuit() { world().quit = true; }

bool lookUpHost(const Text& name, Text& dotted) {
  World& w = world();
  // Every call is recorded, including the rejected ones; on failure dotted is left as the caller
  // passed it.
  w.lookUps.push_back(name);
  if (name.size() > 99) {
    violation("lookUpHost: a name longer than 99 bytes");
    return false;
  }
  if (name.empty()) {
    dotted = w.ownAddress;  // what Winsock answers for an empty name
    return true;
  }
  // The names table is consulted before the literal check, so a test can map even a dotted text to
  // another address.
  if (auto it = w.names.find(name); it != w.names.end()) {
    dotted = it->second;
    return true;
  }
  if (isDottedLiteral(name)) {
    dotted = name;
    return true;
  }
  return false;
}

EchoReply sendEcho(const Text& dottedAddress) {
  World& w = world();
  // The hook is called before the record is pushed, so the index it gets is the one this echo will
  // have in echoes.
  if (w.beforeEcho) w.beforeEcho(w.echoes.size());
  w.echoes.push_back({dottedAddress, bytesFromText(dottedAddress), sim::now()});
  if (!isDottedLiteral(dottedAddress)) {
    violation("sendEcho: not a dotted address: '" + dottedAddress + "'");
    return EchoReply{};
  }
  const auto it = w.devices.find(dottedAddress);
  // An unknown or silent address costs the full echo time-out on the clock and returns an empty
  // reply.
  if (it == w.devices.end() || it->second.reply == sim::Reply::Silent) {
    sim::advance(sim::kEchoTimeoutMs);
    return EchoReply{};
  }
  const sim::Device& device = it->second;
  const std::uint32_t status = device.reply == sim::Reply::Answer ? 0 : device.status;
  const std::uint32_t roundTripTime = device.roundTripTime;
  // The clock moves by the round trip capped at the time-out, while the reply still reports the
  // device's full round-trip time; status is 0 for Reply::Answer and the device's own status
  // otherwise.
  sim::advance(std::min(roundTripTime, sim::kEchoTimeoutMs));
  return EchoReply{1, status, roundTripTime, device.from.empty() ? dottedAddress : device.from};
}

bool lockWindowOpen() {
  const auto& windows = world().lockWindows;
  return std::any_of(windows.begin(), windows.end(), [](const LockWindow& l) { return l.open; });
}

void openLockWindowModal() {
  World& w = world();
  ++w.lockOpenings;
  // The index is kept because inner lock windows opened from this loop push after it; by the time
  // this loop ends they have been popped, so pop_back removes this one.
  const std::size_t index = w.lockWindows.size();
  w.lockSpans.push_back({sim::now(), 0, false});
  w.lockWindows.push_back({w.lockSpans.size() - 1, true});
  // The earlier state is restored afterwards, so an outer lock window's disabled main window stays
  // disabled when an inner one closes.
  const bool wasEnabled = w.mainEnabled;
  w.mainEnabled = false;
  w.cover = currentCoverLayout();
  // The cover's timer starts running only when the cover is not paused at the moment it opens.
  w.lockTimerRunning = !coverIsPaused();
  w.lockOnTop = true;  // created topmost, above every other window
  takeKeyboardForCover();
  {
    DepthGuard nesting(w.lockDepth);
    DepthGuard modal(w.modalDepth);
    w.maxLockDepth = std::max(w.maxLockDepth, w.lockDepth);
    nestedLoop([&] { return !w.lockWindows[index].open; });
  }
  // Closes the window the same way closeInnermostLockWindow does, so its span is closed and the
  // keyboard state cleared.
  if (w.lockWindows[index].open) {  // the loop met the quit message: the window goes with it
    w.lockWindows[index].open = false;
    w.lockSpans[w.lockWindows[index].span].closed = true;
    w.lockSpans[w.lockWindows[index].span].closedAt = sim::now();
    w.lockForeground = w.lockFocus = false;
  }
  w.lockWindows.pop_back();
  w.mainEnabled = wasEnabled;
}

void requestLockWindowClose() {
  World& w = world();
  ++w.lockCloseRequests;
  // Recorded, but the close message is still posted; the window closes when that message is
  // dispatched, not during this call.
  if (!lockWindowOpen()) violation("requestLockWindowClose: no lock window is open");
  w.posted.push_back(Message{Message::Kind::LockClose, nullptr, {}});
}

ScreenRect primaryScreenSize() {
  // The primary monitor is the one at the origin; a system always has one.
  for (const ScreenRect& m : world().monitors)
    if (m.left == 0 && m.top == 0) return ScreenRect{0, 0, m.right, m.bottom};
  // Used when no monitor lies at the origin; it matches the default single monitor.
  return ScreenRect{0, 0, 1280, 1024};
}

std::vector<ScreenRect> monitorRects() { return world().monitors; }

// The foreground as Windows rules it for a background process: the plain request is refused
// (when refusal is on) unless this thread's input is joined to the foreground thread's; focus
// set within the thread's own input reaches the keyboard only once the window is foreground.
bool lockWindowHasKeyboard() {
  const World& w = world();
  // Both foreground and focus are needed: focus set while another window holds the foreground does
  // not give the keyboard.
  return lockWindowOpen() && w.lockForeground && w.lockFocus;
}

bool bringLockWindowToForeground() {
  World& w = world();
  if (!lockWindowOpen()) return false;
  ++w.foregroundRequests;
  // The request succeeds when refusal is off, when input is joined or when the window already
  // holds the foreground; only requests made with a window open are counted.
  if (w.refuseForeground && !w.inputJoined && !w.lockForeground) return false;
  w.lockForeground = w.lockFocus = true;
  return true;
}

bool foregroundWindowHung() {
  World& w = world();
  // Every check is recorded; a hung foreground is reported only while the lock window does not
  // hold the foreground itself.
  w.joinAttempts.push_back(sim::now());
  return w.foregroundHung && !w.lockForeground;
}

bool joinForegroundInput(bool join) {
  World& w = world();
  if (join && w.foregroundHung) {
    violation("joinForegroundInput: the foreground thread is hung; this thread would wait for it");
  }
  // A join fails when no lock window is open or it already holds the foreground; leaving a join
  // always succeeds.
  if (join && (!lockWindowOpen() || w.lockForeground)) return false;
  w.inputJoined = join;
  return true;
}

void focusLockWindow() {
  World& w = world();
  // Focus sticks only when the window holds the foreground or input is joined; otherwise the call
  // changes nothing.
  if (lockWindowOpen() && (w.lockForeground || w.inputJoined)) w.lockFocus = true;
}

bool lockWindowOnTop() { return lockWindowOpen() && world().lockOnTop; }

void raiseLockWindow() {
  World& w = world();
  // Without an open lock window a raise is neither done nor counted.
  if (!lockWindowOpen()) return;
  ++w.lockRaises;
  w.lockOnTop = true;
}

void pauseLockWindow(bool paused) {
  World& w = world();
  // Recorded only; the timer state still changes even with no window open.
  if (!lockWindowOpen()) violation("pauseLockWindow: no lock window is open");
  w.lockTimerRunning = !paused;
  if (!paused) raiseLockWindow();  // back on top at once, as the real window is
}

bool startProgram(const Text& commandLine) {
  World& w = world();
  // Every attempt is recorded with whether it started.
  const bool started = !w.failPrograms;
  w.programStarts.push_back({commandLine, sim::now(), started});
  return started;
}

PowerCapabilities powerCapabilities() { return world().power; }

bool sleepComputer() {
  World& w = world();
  // The request is recorded together with its outcome, which failSleepRequests decides.
  w.sleepRequests.push_back({sim::now(), !w.failSleep});
  return !w.failSleep;
}

void turnDisplaysOff() { world().displaysOff.push_back(sim::now()); }

bool inConsoleSession() { return world().consoleSession; }

bool readWholeFile(const Text& path, Bytes& contents) {
  // Cleared first, so every failing path leaves contents empty.
  contents.clear();
  const std::string file = hostPath(path);
  std::error_code error;
  // Missing files and directories fail; so does a file named in failingReads, before anything is
  // read.
  if (!std::filesystem::is_regular_file(file, error)) return false;
  if (world().failingReads.count(nameInDirectory(file)) != 0) return false;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  contents.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(size));
  // Shrunk to the bytes actually read, in case the file got shorter after its size was taken.
  contents.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

bool fileExists(const Text& path) {
  std::error_code error;
  return std::filesystem::exists(hostPath(path), error);
}

bool writeWholeFile(const Text& path, const Bytes& contents) {
  World& w = world();
  const std::string file = hostPath(path);
  const std::string name = nameInDirectory(file);
  bool written = false;
  // An injected failure skips opening the file, so the existing file keeps its old contents; every
  // attempt is still recorded with its outcome.
  if (w.failingWrites.count(name) == 0) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    written = static_cast<bool>(out);
  }
  w.fileWrites.push_back({name, contents, written, sim::now()});
  return written;
}

}  // namespace platform

// ---- sim.h ----------------------------------------------------------------------------------

namespace sim {

void reset(std::uint32_t startTime) {
  // The simulated web layer belongs to the same world: a fresh start forgets its records too.
  net::reset();
  World& w = world();
  w = World{};
  clockStart.store(startTime);
  clockElapsed.store(0);

  std::error_code ignored;
  if (!lastDirectory.path.empty()) std::filesystem::remove_all(lastDirectory.path, ignored);
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-sim-XXXXXX").string();
  // mkdtemp replaces the trailing Xs with a fresh unique name and creates the directory; the
  // previous run's directory was removed just before.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp directory");
  w.directory = pattern;
  lastDirectory.path = pattern;

  initialControls();
  w.devices[w.ownAddress] = Device{Reply::Answer, 0, 0, {}};

  // The application's own state is reset after the World, so its reset functions see the fresh
  // program directory and controls.
  missCount = 0;
  deviceAddress.clear();
  resetMainWindowState();
  resetSessionState();
  resetCoverKeyboard();
  programDirectory = w.directory;
}

std::uint32_t now() {
  return static_cast<std::uint32_t>(clockStart.load() + clockElapsed.load());
}
std::uint64_t elapsed() { return vt(); }
// May throw RunawayError; events falling due are queued but not dispatched until a loop runs.
void advance(std::uint32_t ms) { setClock(vt() + ms); }
bool hasPendingMessages() { return readyNow(); }

std::uint32_t untilNextEvent() {
  if (readyNow()) return 0;
  const std::uint64_t next = nextEventDue();
  // UINT32_MAX means nothing will ever happen; real delays are capped one below it so they never
  // read as that.
  if (next == kForever) return UINT32_MAX;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(next - vt(), UINT32_MAX - 1));
}

void setTimeLimit(std::uint64_t ms) { world().timeLimit = ms; }

void after(std::uint32_t delayMs, std::function<void()> action) {
  World& w = world();
  // A delay of 0 lands straight in the posted queue, behind messages already there.
  w.scheduled.emplace(std::make_pair(vt() + delayMs, w.scheduleSequence++), std::move(action));
  releaseDue();
}

void at(std::uint32_t time, std::function<void()> action) {
  // Example: at now = 1000, at(500, f) gives a delay of 4294966796, the next time the 32-bit clock
  // reads 500; at(now, f) is due at once.
  after(time - now(), std::move(action));  // unsigned: the next time the clock shows `time`
}

void runFor(std::uint32_t ms) {
  const std::uint64_t deadline = vt() + ms;
  nestedLoop([] { return false; }, deadline);
  // The nested loop stops as the clock reaches the deadline, which can release events due exactly
  // then; this dispatches them before returning.
  dispatchAll();
}

int modalDepth() { return world().modalDepth; }
int waitsCalled() { return world().waits; }

bool mainWindowCreated() { return world().mainCreated; }
bool mainWindowEnabled() { return world().mainEnabled; }
void failMainWindowCreation(bool fail) { world().failMainWindow = fail; }
const std::vector<VisibilityChange>& mainWindowVisibility() { return world().visibility; }

Text paneText(int pane) {
  return pane >= 0 && pane < kPaneCount ? world().panes[pane] : Text();
}
const std::vector<PaneWrite>& paneWrites() { return world().paneWrites; }

std::vector<Text> missCountPaneHistory() {
  std::vector<Text> history;
  for (const PaneWrite& write : world().paneWrites) {
    // Pane 2 writes in the order they were made, duplicates included.
    if (write.pane == 2) history.push_back(write.text);
  }
  return history;
}

// Types one character at a time, a two-byte character as one: for 编辑框4 the key-down handler runs
// before the character is added, and each addition fires the change handler. Nothing is typed when
// the box cannot be reached.
bool typeText(Control box, const Text& text) {
  if (!isEditBox(box) || !reachable(box)) return false;
  const std::vector<std::size_t> starts = characterStarts(text);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    const Text character = text.substr(starts[i], end - starts[i]);
    if (box == Control::编辑框4) onSetupAddressKeyDown(keyCodeOf(character));
    control(box).text += character;
    fireTextChanged(box);
  }
  return true;
}

bool pressBackspace(Control box, int count) {
  if (!isEditBox(box) || !reachable(box)) return false;
  for (int i = 0; i < count; ++i) {
    // The key-down still reaches the handler when the text is already empty.
    if (box == Control::编辑框4) onSetupAddressKeyDown(8);
    Text& text = control(box).text;
    if (text.empty()) continue;  // nothing to delete: no change, no notification
    // Removes the whole last character, both bytes of a two-byte one.
    text.erase(characterStarts(text).back());
    fireTextChanged(box);
  }
  return true;
}

bool pressKey(Control box, int keyCode) {
  if (!isEditBox(box) || !reachable(box)) return false;
  // Only the key-down handler runs; the text is never changed.
  if (box == Control::编辑框4) onSetupAddressKeyDown(keyCode);
  return true;
}

bool clickConfirm() {
  // 编辑框4 is reachable only while the setup panel shows, so this also tells whether the confirm
  // button can be clicked.
  if (!reachable(Control::编辑框4)) return false;
  confirmDeviceAddress();
  return true;
}

bool clickRadio(Control radio) {
  if (!isRadio(radio) || !reachable(radio)) return false;
  // The three radios form one group: the clicked one is checked and the other two cleared.
  for (Control c : {Control::单选框1, Control::单选框6, Control::单选框3}) {
    control(c).checked = c == radio;
  }
  return true;
}

void forceCheck(Control radio, bool checked) {
  // Sets one radio directly, skipping reachability and the group rule, so tests can make states a
  // click cannot.
  if (isRadio(radio)) control(radio).checked = checked;
}

bool requestClose() {
  World& w = world();
  if (!w.mainCreated) return false;
  // onCloseRequest decides; only an allowed close marks the main window gone.
  const bool allowed = onCloseRequest();
  if (allowed) w.mainCreated = false;
  return allowed;
}

bool timerRunning() { return world().timerRunning; }
std::uint32_t timerPeriod() { return world().timerRunning ? world().timerPeriod : 0; }
std::uint32_t timerNextDue() {
  // Converted to clock time; after a stop it still reports the last due time.
  return static_cast<std::uint32_t>(clockStart.load() + world().timerNextDue);
}
const std::vector<TimerChange>& timerChanges() { return world().timerChanges; }
void beforeEachTick(std::function<void()> hook) { world().beforeTick = std::move(hook); }
void afterEachTick(std::function<void()> hook) { world().afterTick = std::move(hook); }
int ticksDispatched() { return static_cast<int>(world().ticks.size()); }
int maxTickNesting() { return world().maxTickDepth; }
const std::vector<TickRecord>& ticks() { return world().ticks; }

const std::vector<MessageBoxRecord>& messageBoxes() { return world().boxes; }
void holdMessageBoxes(std::uint32_t ms) { world().boxHold = ms; }
void dismissMessageBox() {
  World& w = world();
  // Marks the innermost open box; its loop notices on its next check of done().
  if (!w.openBoxes.empty()) w.boxDismissed[w.openBoxes.back()] = true;
}

TrayIcon trayIcon() { return world().tray; }
void failTrayIcon(bool fail) { world().failTray = fail; }
void trayNotify(int kind) {
  // Ignored while no tray icon has been added.
  if (world().tray.present) onTrayEvent(kind);
}

void setDevice(const Text& dotted, Device device) { world().devices[dotted] = device; }
void setHostName(const Text& name, const Text& dotted) { world().names[name] = dotted; }
void setOwnAddress(const Text& dotted) {
  World& w = world();
  // The old address's device entry is dropped even if a test set it; the new address gets an
  // answering device, replacing any entry set before.
  w.devices.erase(w.ownAddress);
  w.ownAddress = dotted;
  w.devices[dotted] = Device{Reply::Answer, 0, 0, {}};
}
const std::vector<Echo>& echoes() { return world().echoes; }
void beforeEachEcho(std::function<void(std::size_t)> hook) { world().beforeEcho = std::move(hook); }
const std::vector<Text>& lookUps() { return world().lookUps; }

const std::vector<ProgramStart>& programStarts() { return world().programStarts; }
void failProgramStarts(bool fail) { world().failPrograms = fail; }
const std::vector<SleepRequest>& sleepRequests() { return world().sleepRequests; }
void failSleepRequests(bool fail) { world().failSleep = fail; }
void setPowerCapabilities(platform::PowerCapabilities capabilities) {
  world().power = capabilities;
}
void setConsoleSession(bool console) { world().consoleSession = console; }
const std::vector<std::uint32_t>& displaysOffRequests() { return world().displaysOff; }
void postPowerEvent(std::uint32_t event) {
  world().posted.push_back(Message{Message::Kind::Power, nullptr, {}, event});
}
void postSessionChange(std::uint32_t event) {
  world().posted.push_back(Message{Message::Kind::Session, nullptr, {}, event});
}
void setOtherInstanceRunning(bool running) { world().otherInstance = running; }
const std::vector<Text>& firstInstanceShowRequests() { return world().instanceShowRequests; }

std::string programDir() { return world().directory; }
std::string currentDirectory() { return world().currentDirectory; }
bool ownerToolWindowCreated() { return world().ownerToolWindow; }

void writeFile(const std::string& name, const Bytes& contents) {
  // A test helper: writes directly, not recorded in fileWrites and not affected by failWritesTo.
  std::ofstream out(world().directory + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(contents.data()),
            static_cast<std::streamsize>(contents.size()));
}
void writeFile(const std::string& name, const std::string& contents) {
  writeFile(name, Bytes(contents.begin(), contents.end()));
}
bool fileExists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(world().directory + "/" + name, ignored);
}
std::string fileContents(const std::string& name) {
  Bytes contents;
  // Goes through readWholeFile, so failReadsOf applies; a failed read yields an empty string.
  platform::readWholeFile(world().directory + "/" + name, contents);
  return std::string(contents.begin(), contents.end());
}
const std::vector<FileWrite>& fileWrites() { return world().fileWrites; }
std::vector<std::string> writesOf(const std::string& name) {
  std::vector<std::string> contents;
  for (const FileWrite& write : world().fileWrites) {
    // Only writes that succeeded are returned, in the order made.
    if (write.name == name && write.written) {
      contents.emplace_back(write.contents.begin(), write.contents.end());
    }
  }
  return contents;
}
void failReadsOf(const std::string& name, bool fail) {
  if (fail) {
    world().failingReads.insert(name);
  } else {
    world().failingReads.erase(name);
  }
}
void failWritesTo(const std::string& name, bool fail) {
  if (fail) {
    world().failingWrites.insert(name);
  } else {
    world().failingWrites.erase(name);
  }
}

bool lockWindowOpen() { return platform::lockWindowOpen(); }
int lockWindowOpenings() { return world().lockOpenings; }
int lockCloseRequests() { return world().lockCloseRequests; }
int maxLockNesting() { return world().maxLockDepth; }
const std::vector<LockSpan>& lockSpans() { return world().lockSpans; }
const CoverLayout& lockCoverLayout() { return world().cover; }
void changeDisplays(std::vector<platform::ScreenRect> monitors) {
  world().monitors = std::move(monitors);
  // Posts WM_DISPLAYCHANGE, so an open lock window places itself again when the message is
  // dispatched; setMonitors changes the list without it.
  world().posted.push_back(Message{Message::Kind::DisplayChange, nullptr, {}});
}
// Dispatched as the cover's tick only while a lock window is open and its timer runs.
void tickLockWindow() { world().posted.push_back(Message{Message::Kind::LockTimer, nullptr, {}}); }
void setMonitors(std::vector<platform::ScreenRect> monitors) { world().monitors = std::move(monitors); }
void refuseForegroundRequests(bool refuse) { world().refuseForeground = refuse; }
void giveForegroundToOtherProgram() { world().lockForeground = world().lockFocus = false; }
void putWindowAboveCover() { world().lockOnTop = false; }
int lockWindowRaises() { return world().lockRaises; }
bool lockWindowHasKeyboard() { return platform::lockWindowHasKeyboard(); }
bool inputJoined() { return world().inputJoined; }
int foregroundRequests() { return world().foregroundRequests; }
void setForegroundHung(bool hung) { world().foregroundHung = hung; }
const std::vector<std::uint32_t>& joinAttempts() { return world().joinAttempts; }
bool lockTimerRunning() { return lockWindowOpen() && world().lockTimerRunning; }
// Queues the same close message as requestLockWindowClose, without counting a request or checking
// for an open window.
void forceLockWindowClose() { world().posted.push_back(Message{Message::Kind::LockClose, nullptr, {}}); }

const std::vector<std::string>& violations() { return world().violations; }

}  // namespace sim
