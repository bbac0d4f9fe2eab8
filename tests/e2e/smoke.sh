#!/usr/bin/env bash
# The real Vantrel.exe starts under Wine on the virtual display and stays up.
. "$(dirname "$0")/lib/lib.sh"
e2e_begin

e2e_program_dir
e2e_start_program

# A missing DLL, a bad import or an early crash ends the program before its first window: wait
# for the prompt or the end, whichever comes first.
prompt_or_end() { ! e2e_program_running || [ -n "$(e2e_find_window "$E2E_MESSAGE_TITLE")" ]; }
e2e_wait_for 60 prompt_or_end
if ! e2e_program_running; then
  wait "$E2E_PROGRAM_PID"
  rc=$?
  e2e_log "program output:"; cat "$E2E_TMP/program.log" >&2
  e2e_fail "Vantrel.exe ended before its first window (exit code $rc)"
fi
e2e_log "Vantrel.exe is running"

# No address is saved yet, so the first thing shown is the setup prompt; once it is dismissed
# the main window appears with the setup panel.
box=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || e2e_fail "no setup prompt \"$E2E_MESSAGE_TITLE\" within 60 s"
e2e_log "setup prompt found (id $box)"
xdotool key --window "$box" Return
id=$(e2e_wait_window 20 "$E2E_MAIN_TITLE") || e2e_fail "no main window \"$E2E_MAIN_TITLE\" after the prompt"
e2e_wait_for 10 e2e_window_visible "$id" || e2e_fail "the main window is not shown"
e2e_log "main window shown (id $id)"
e2e_screenshot smoke
e2e_program_running || e2e_fail "Vantrel.exe ended while being observed"
