// The facts of this PC that only Windows can give the desk check. Every function the older
// Windows versions lack is bound by name; a missing one reports "no" rather than failing.
#include <winsock2.h>
#include <iphlpapi.h>
#include <shlobj.h>

#include "platform/win32/check/check_win32.h"

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
using GetPwrCapabilitiesFn = BOOLEAN(WINAPI*)(SYSTEM_POWER_CAPABILITIES*);
using ProcessIdToSessionIdFn = BOOL(WINAPI*)(DWORD, DWORD*);
using WTSGetActiveConsoleSessionIdFn = DWORD(WINAPI*)();
using WTSRegisterSessionNotificationFn = BOOL(WINAPI*)(HWND, DWORD);
using WTSUnRegisterSessionNotificationFn = BOOL(WINAPI*)(HWND);
using RegisterSuspendResumeNotificationFn = HANDLE(WINAPI*)(HANDLE, DWORD);
using UnregisterSuspendResumeNotificationFn = BOOL(WINAPI*)(HANDLE);
using IsValidDpiAwarenessContextFn = BOOL(WINAPI*)(HANDLE);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetIpAddrTableFn = DWORD(WINAPI*)(MIB_IPADDRTABLE*, ULONG*, BOOL);
using IcmpCreateFileFn = HANDLE(WINAPI*)();
using IcmpCloseHandleFn = BOOL(WINAPI*)(HANDLE);
using IcmpSendEchoFn = DWORD(WINAPI*)(HANDLE, ULONG, LPVOID, WORD, LPVOID, LPVOID, DWORD, DWORD);

// Passed to RegisterSuspendResumeNotification below, so the handle it is given is read as a window
// that should get WM_POWERBROADCAST.
constexpr DWORD kDeviceNotifyWindowHandle = 0;  // DEVICE_NOTIFY_WINDOW_HANDLE
constexpr int kEffectiveDpi = 0;                // MDT_EFFECTIVE_DPI

// Called once per monitor by EnumDisplayMonitors from monitorFacts. out is the address of that
// function's vector, and area is the monitor's rectangle. Only the horizontal DPI is kept; when
// GetDpiForMonitor is missing or fails, dpi keeps its default.
BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT area, LPARAM out) {
  MonitorFacts facts;
  facts.rect = platform::ScreenRect{area->left, area->top, area->right, area->bottom};
  UINT dpiX = 0, dpiY = 0;
  // Windows 8.1 and later; the scale stays unknown before.
  if (const auto getDpi = systemProc<GetDpiForMonitorFn>("shcore.dll", "GetDpiForMonitor"))
    if (getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY) == S_OK) facts.dpi = dpiX;
  // Casts the LPARAM back to the vector that monitorFacts passed in.
  reinterpret_cast<std::vector<MonitorFacts>*>(out)->push_back(facts);
  // Returning TRUE keeps the enumeration going, so every monitor is added.
  return TRUE;
}

// "C:\Program Files" and the like, without a trailing backslash, lower-cased.
std::wstring lowered(std::wstring text) {
  // CharLowerBuffW lowers the text in place, so paths that differ only in case compare equal. For
  // example, "C:\Program Files\" becomes "c:\program files".
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

// True when folder is parent itself or lies inside it. The separator test stops "c:\program
// files2" from matching "c:\program files". An empty parent, such as a failed knownFolder, never
// matches.
bool under(const std::wstring& folder, const std::wstring& parent) {
  const std::wstring f = lowered(folder), p = lowered(parent);
  return !p.empty() && f.compare(0, p.size(), p) == 0 &&
         (f.size() == p.size() || f[p.size()] == L'\\');
}

// Returns an empty string when the folder cannot be found; under() then treats that as no match.
std::wstring knownFolder(int id) {
  wchar_t path[MAX_PATH] = {};
  return SHGetFolderPathW(nullptr, id, nullptr, 0, path) == S_OK ? std::wstring(path)
                                                                 : std::wstring();
}

}  // namespace

WindowsFacts windowsFacts() {
  WindowsFacts facts;
  // GetVersionEx reports 6.2 to programs not manifested for later versions; RtlGetVersion
  // reports the real one.
  if (const auto getVersion = systemProc<RtlGetVersionFn>("ntdll.dll", "RtlGetVersion")) {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // RtlGetVersion returns 0 on success. On any other result, or when the function is missing,
    // major, minor and build keep their defaults.
    if (getVersion(&version) == 0) {
      facts.major = version.dwMajorVersion;
      facts.minor = version.dwMinorVersion;
      facts.build = version.dwBuildNumber;
    }
  }
  // The value stays FALSE when IsWow64Process is missing. Otherwise it is TRUE for a 32-bit
  // process running on 64-bit Windows.
  BOOL wow64 = FALSE;
  if (const auto isWow64 = systemProc<IsWow64ProcessFn>("kernel32.dll", "IsWow64Process"))
    isWow64(GetCurrentProcess(), &wow64);
  facts.wow64 = wow64 != FALSE;
  return facts;
}

PowerDetails powerDetails() {
  PowerDetails details;
  SYSTEM_POWER_CAPABILITIES capabilities{};
  const auto getCapabilities =
      systemProc<GetPwrCapabilitiesFn>("powrprof.dll", "GetPwrCapabilities");
  // known stays false when the function is missing or the call fails, and the other fields keep
  // their defaults.
  if (!getCapabilities || !getCapabilities(&capabilities)) return details;
  details.known = true;
  details.s1 = capabilities.SystemS1;
  details.s2 = capabilities.SystemS2;
  details.s3 = capabilities.SystemS3;
  // Hibernation counts only when S4 is supported and a hibernation file is present.
  details.hibernation = capabilities.SystemS4 && capabilities.HiberFilePresent;
  // Modern Standby as the program itself reads it (the byte the SDK names AoAc).
  details.aoac = platform::powerCapabilities().alwaysOnStandby;
  return details;
}

SessionFacts sessionFacts() {
  SessionFacts facts;
  DWORD own = 0;
  if (const auto sessionOf =
          systemProc<ProcessIdToSessionIdFn>("kernel32.dll", "ProcessIdToSessionId"))
    if (sessionOf(GetCurrentProcessId(), &own)) facts.ownId = own;
  const auto console =
      systemProc<WTSGetActiveConsoleSessionIdFn>("kernel32.dll", "WTSGetActiveConsoleSessionId");
  // When the function is missing, the function's own value for "no console session" stands in for
  // it.
  facts.consoleId = console ? console() : 0xFFFFFFFFu;
  // This is nonzero when the program runs in a remote desktop session.
  facts.remote = GetSystemMetrics(SM_REMOTESESSION) != 0;
  return facts;
}

NotificationFacts notificationFacts() {
  NotificationFacts facts;
  // A window of our own, registered and unregistered at once: whether the system takes it.
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                appInstance(), nullptr);
  const auto registerSession = systemProc<WTSRegisterSessionNotificationFn>(
      "wtsapi32.dll", "WTSRegisterSessionNotification");
  const auto unregisterSession = systemProc<WTSUnRegisterSessionNotificationFn>(
      "wtsapi32.dll", "WTSUnRegisterSessionNotification");
  // The flag 0 asks only for this session's changes. session is set only when the registration
  // succeeds, and it is undone at once.
  if (window && registerSession && registerSession(window, 0)) {
    facts.session = true;
    if (unregisterSession) unregisterSession(window);
  }
  // Windows 8 and later.
  const auto registerPower = systemProc<RegisterSuspendResumeNotificationFn>(
      "user32.dll", "RegisterSuspendResumeNotification");
  const auto unregisterPower = systemProc<UnregisterSuspendResumeNotificationFn>(
      "user32.dll", "UnregisterSuspendResumeNotification");
  if (window && registerPower) {
    // The function returns a null handle on failure, so suspendResume stays false.
    if (HANDLE registration = registerPower(window, kDeviceNotifyWindowHandle)) {
      facts.suspendResume = true;
      if (unregisterPower) unregisterPower(registration);
    }
  }
  // Windows 10 1607 and later: per-monitor V2 (1703) or V1.
  if (const auto isValid =
          systemProc<IsValidDpiAwarenessContextFn>("user32.dll", "IsValidDpiAwarenessContext")) {
    // The handles -4 and -3 are the two per-monitor awareness contexts; it is enough for either
    // one to be accepted.
    facts.perMonitorDpi = isValid(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
                          isValid(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)));
  }
  // The window is destroyed only after both registrations have been undone.
  if (window) DestroyWindow(window);
  return facts;
}

std::vector<MonitorFacts> monitorFacts() {
  // As the cover sees them: in physical pixels.
  const PerMonitorDpiScope physicalPixels;
  std::vector<MonitorFacts> monitors;
  // When enumeration fails, the monitors collected so far are dropped, so the report lists none
  // rather than an incomplete set.
  if (!EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&monitors)))
    monitors.clear();
  return monitors;
}

FolderFacts folderFacts(const std::wstring& folder) {
  FolderFacts facts;
  BOOL lost = FALSE;
  // WC_NO_BEST_FIT_CHARS keeps characters that 936 cannot hold from turning into look-alikes.
  facts.path = ansiFromWide(folder, WC_NO_BEST_FIT_CHARS);
  // This second conversion writes no output. It runs only to learn, through lost, whether any
  // character had no 936 form and fell back to the default character.
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, folder.data(), static_cast<int>(folder.size()),
                      nullptr, 0, nullptr, &lost);
  facts.representableIn936 = lost == FALSE;

  // Both Program Files folders of a 64-bit Windows (a 32-bit program is told the (x86) one).
  wchar_t native[MAX_PATH] = {};
  // GetEnvironmentVariableW returns 0 when the variable is absent. It returns a size of MAX_PATH
  // or more when the value does not fit, so only lengths between those two are used.
  const DWORD nativeLength = GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
  facts.underProgramFiles = under(folder, knownFolder(CSIDL_PROGRAM_FILES)) ||
                            under(folder, knownFolder(CSIDL_PROGRAM_FILESX86)) ||
                            (nativeLength > 0 && nativeLength < MAX_PATH && under(folder, native));

  // A file of our own, removed when its handle closes: asInvoker, so no VirtualStore copy.
  const std::wstring trial =
      folder + L"\\VantrelCheck-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  // CREATE_NEW fails if the name already exists; the process id keeps each run's name apart. The
  // file is removed when CloseHandle runs.
  HANDLE file = CreateFileW(trial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // For example, a folder the user may not write to gives ERROR_ACCESS_DENIED here.
    facts.writeError = GetLastError();
    return facts;
  }
  DWORD written = 0;
  // A file that can be created may still refuse writes, so 7 bytes are written and the count is
  // checked.
  facts.writable = WriteFile(file, "Vantrel", 7, &written, nullptr) && written == 7;
  if (!facts.writable) facts.writeError = GetLastError();
  CloseHandle(file);
  return facts;
}

std::vector<Subnet> ownSubnets() {
  std::vector<Subnet> subnets;
  const auto getTable = systemProc<GetIpAddrTableFn>("iphlpapi.dll", "GetIpAddrTable");
  if (!getTable) return subnets;
  ULONG size = 0;
  std::vector<unsigned char> buffer;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  // The first pass offers room for a one-entry table. If that is too small, getTable sets size to
  // what it needs, and the next pass resizes to that. Three passes allow for the table growing
  // between calls.
  for (int attempt = 0; attempt < 3 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size ? size : sizeof(MIB_IPADDRTABLE));
    size = static_cast<ULONG>(buffer.size());
    result = getTable(reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data()), &size, FALSE);
  }
  // Any other error, or a buffer still too small after three passes, gives an empty list.
  if (result != NO_ERROR) return subnets;
  const auto* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.data());
  // dwNumEntries is valid only after the successful call above.
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    // The table's addresses are in network order.
    subnets.push_back({ntohl(table->table[i].dwAddr), ntohl(table->table[i].dwMask)});
  }
  return subnets;
}

ReportLine zeroEcho() {
  const auto create = systemProc<IcmpCreateFileFn>("iphlpapi.dll", "IcmpCreateFile");
  const auto send = systemProc<IcmpSendEchoFn>("iphlpapi.dll", "IcmpSendEcho");
  const auto close = systemProc<IcmpCloseHandleFn>("iphlpapi.dll", "IcmpCloseHandle");
  // When any of the three functions is missing, the result is reported as 0 replies with
  // ERROR_PROC_NOT_FOUND.
  if (!create || !send || !close) return zeroEchoLine(0, ERROR_PROC_NOT_FOUND);
  HANDLE echo = create();
  if (echo == INVALID_HANDLE_VALUE) return zeroEchoLine(0, GetLastError());
  char data[] = "0.0.0.0";
  unsigned char reply[300] = {};  // room for a reply of either layout and the data
  // Clearing the error first means a zero reply count is not blamed on an error left from an
  // earlier call.
  SetLastError(0);
  // The destination address is 0, and the payload is the 7 characters of data without the
  // terminator. The reply is awaited for at most 1000 ms.
  const DWORD replies = send(echo, 0, data, 7, nullptr, reply, sizeof reply, 1000);
  const DWORD error = replies ? 0 : GetLastError();
  close(echo);
  return zeroEchoLine(replies, error);
}

// Looks for a top-level window of the main window's class, whatever its title.
bool vantrelRunning() { return FindWindowW(mainWindowClassName(), nullptr) != nullptr; }
