#!/usr/bin/env bash
# Vantrel.exe restricts the search for the libraries Windows loads on its behalf to the system
# directory first thing in WinMain, before it makes any window (the windowing system and the
# libraries it calls load others by name from then on). Seen from outside through Wine's relay
# trace of SetDefaultDllDirectories and CreateWindowExW: the call with
# LOAD_LIBRARY_SEARCH_SYSTEM32 (0x800) comes from the program before its first window. What the
# restriction then does to a load by name is the Windows test
# SystemDirectoryOnly.TheStartUpRestrictionKeepsBareNamesInTheSystemDirectory; Wine loads the
# libraries the program's own start-up pulls in (its imports, the delay-loaded ones) in ways the
# restriction does not reach, so no planted library shows it here.
# e2e-timeout: 120
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

relay_key='HKCU\Software\Wine\Debug'
forget_relay() {
  WINEDEBUG=-all "$VANTREL_WINE" reg delete "$relay_key" /v RelayInclude /f 9>&- >/dev/null 2>&1
  return 0
}
WINEDEBUG=-all "$VANTREL_WINE" reg add "$relay_key" /v RelayInclude /t REG_SZ \
  /d 'KERNEL32.SetDefaultDllDirectories;KERNELBASE.SetDefaultDllDirectories;user32.CreateWindowExW' \
  /f 9>&- >/dev/null 2>&1 || e2e_fail "cannot choose the traced calls"
# Keep the scenario's exit status for e2e_cleanup, which reads it from $?.
trap 'relay_rc=$?; forget_relay; (exit $relay_rc); e2e_cleanup' EXIT

spine_serve_current_version
e2e_program_dir
WINEDEBUG=+relay e2e_start_program
e2e_wait_window 60 "$E2E_MESSAGE_TITLE" >/dev/null || e2e_fail "no setup prompt"
e2e_stop_program
forget_relay
# The program's own calls: those whose return address lies in Vantrel.exe (loaded at 0x400000).
calls=$(grep -aiE '^[0-9a-f]+:Call (KERNEL32|KERNELBASE|USER32)\.(SetDefaultDllDirectories|CreateWindowExW)\(' \
          "$E2E_TMP/program.log" | grep -aE 'ret=00(4|5)[0-9a-f]{5}$' | sed 's/^[0-9a-f]*://')
first=$(head -n1 <<<"$calls")
e2e_log "first traced call of the program: $first"
grep -q '^Call KERNEL32\.SetDefaultDllDirectories(00000800)\|^Call KERNELBASE\.SetDefaultDllDirectories(00000800)' <<<"$first" ||
  e2e_fail "the program did not restrict the library search before its first window: $(head -n3 <<<"$calls")"
grep -q 'CreateWindowExW' <<<"$calls" || e2e_fail "no window of the program was traced: the trace proves nothing"
e2e_log "the library search was restricted before the first window"
