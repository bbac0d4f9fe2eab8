/* Stands in for the system's powrprof.dll in a test prefix's system directory (loaded with
   WINEDLLOVERRIDES=powrprof=n): reports the kind of PC that VANTREL_STANDIN_PC names and answers
   the sleep call at once, never sleeping.
     s3       a PC with S3 sleep (and hibernation); the sleep call succeeds
     standby  a Modern Standby PC: no S1-S3, AoAc
     refused  a PC with S3 whose sleep call is refused (a policy, a driver) */
#include <windows.h>

static int isPc(const char* name) {
  char pc[16] = "";
  GetEnvironmentVariableA("VANTREL_STANDIN_PC", pc, sizeof pc);
  return lstrcmpA(pc, name) == 0;
}

__declspec(dllexport) BOOLEAN WINAPI GetPwrCapabilities(SYSTEM_POWER_CAPABILITIES* capabilities) {
  ZeroMemory(capabilities, sizeof *capabilities);
  capabilities->SystemS3 = !isPc("standby");
  capabilities->SystemS4 = TRUE;
  capabilities->HiberFilePresent = TRUE;
  capabilities->spare2[2] = isPc("standby"); /* AoAc in the Windows 8 SDK */
  return TRUE;
}

__declspec(dllexport) BOOLEAN WINAPI
    SetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN noWakeEvents) {
  (void)hibernate, (void)force, (void)noWakeEvents;
  if (isPc("refused")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}
