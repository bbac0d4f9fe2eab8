#!/usr/bin/env bash
# One instance per program directory. The first start monitors a namespace test host (a monitor
# tick's echo reaches it; its main window ends hidden); a second start from the same directory brings the first one's main window up and
# ends with exit code 0 without touching any file, and the first one keeps running.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

spine_serve_current_version
e2e_nshost_create inst
saved=$E2E_TMP/saved
mkdir -p "$saved"
printf '%s' "$E2E_NSHOST_ADDR" >"$saved/ip.ini"
printf '1' >"$saved/zq.ini"
printf '5' >"$saved/cs.ini"
e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"

e2e_start_program
first=$E2E_PROGRAM_PID
# Start-up stops probing at the first answer, so a second echo comes from a monitor tick.
ticked() { [ "$(e2e_nshost_echoes inst)" -ge 2 ]; }
e2e_wait_for 60 ticked || e2e_fail "no monitor tick reached the phone: the first instance is not monitoring"
# Wine unmaps a hidden window up to 2 s late without a window manager.
e2e_wait_for 5 spine_main_hidden || e2e_fail "the first instance did not hide its main window"
listing() { (cd "$E2E_PROGRAM_DIR" && ls -l --time-style=+%s.%N && cat ./*.ini); }
before=$(listing)

(cd "$E2E_PROGRAM_DIR" && exec "$VANTREL_WINE" ./Vantrel.exe 9>&- 8>&- </dev/null \
   >>"$E2E_TMP/second.log" 2>&1) &
second=$!
e2e_log "started a second Vantrel.exe (pid $second)"
second_ended() { ! kill -0 "$second" 2>/dev/null; }
if ! e2e_wait_for 60 second_ended; then
  kill "$second" 2>/dev/null
  e2e_fail "the second instance is still running after 60 s"
fi
wait "$second"
rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the second instance ended with exit code $rc"
spine_wait_main_visible 20 >/dev/null || e2e_fail "the first instance's main window did not show"
e2e_screenshot one_instance_shown
kill -0 "$first" 2>/dev/null || e2e_fail "the first instance ended"
[ "$(listing)" = "$before" ] || e2e_fail "the program directory changed"
spine_no_message_box || e2e_fail "a message box appeared"
e2e_log "the second start showed the first instance's window and ended with exit code 0"
