/* A library named like the system's ICMP library, planted beside a copy of the test program:
   loading it leaves a file "planted-icmp-loaded" beside it. Its echo functions fail. */
#include <windows.h>

static void leaveMark(HINSTANCE self) {
  char path[MAX_PATH + 32];
  DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  while (length > 0 && path[length - 1] != '\\') --length;
  lstrcpyA(path + length, "planted-icmp-loaded");
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) leaveMark(self);
  return TRUE;
}

__declspec(dllexport) HANDLE WINAPI IcmpCreateFile(void) { return INVALID_HANDLE_VALUE; }
__declspec(dllexport) BOOL WINAPI IcmpCloseHandle(HANDLE handle) {
  (void)handle;
  return FALSE;
}
__declspec(dllexport) DWORD WINAPI IcmpSendEcho(HANDLE echo, ULONG destination, LPVOID data,
                                                WORD size, LPVOID options, LPVOID reply,
                                                DWORD replySize, DWORD timeout) {
  (void)echo, (void)destination, (void)data, (void)size, (void)options, (void)reply,
      (void)replySize, (void)timeout;
  return 0;
}
