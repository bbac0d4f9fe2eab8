#!/usr/bin/env bash
# The user's program (a recorder of the characters it receives) holds the keyboard when the
# cover comes. Keys typed while the cover is up reach nobody but the cover; after the cover has
# gone, the user's program gets the keyboard back when clicked and receives what is typed.
# Wine grants the foreground freely, so this guards the path end to end; the refusal a real
# Windows desk gives a background program is modelled in the native tests.
# e2e-timeout: 200
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"

[ -f "${VANTREL_RECORDER:-}" ] || e2e_fail "no recorder program (VANTREL_RECORDER=${VANTREL_RECORDER:-})"
recorder_dir=$E2E_TMP/user
mkdir -p "$recorder_dir"
cp "$VANTREL_RECORDER" "$recorder_dir/recorder.exe"
keys() { cat "$recorder_dir/keys.txt" 2>/dev/null; }
keys_are() { [ "$(keys)" = "$1" ]; }
# The recorder notes "+" when it gets the keyboard focus and "-" when it loses it.
recorder_focused() { [ "$(tail -c1 "$recorder_dir/focus.txt" 2>/dev/null)" = + ]; }
recorder_unfocused() { [ "$(tail -c1 "$recorder_dir/focus.txt" 2>/dev/null)" = - ]; }

# Clicks into the recorder's window and gives it the X keyboard focus, as a user would.
give_recorder_keyboard() {
  local id=$1 x y w h
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
  xdotool mousemove "$x" "$y" click 1
  xdotool windowfocus --sync "$id" 2>/dev/null
  e2e_wait_for 5 recorder_focused || e2e_fail "the user's program did not get the keyboard focus"
}

spine_serve_current_version
lock_program_dir lkk 1 2 "$VANTREL_SOURCE_DIR/resources/SG.jpg"
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"

(cd "$recorder_dir" && exec "$VANTREL_WINE" ./recorder.exe --keys 9>&- 8>&- </dev/null \
   >>"$E2E_TMP/recorder.log" 2>&1) &
recorder=$(e2e_wait_window 20 "Vantrel key recorder") || e2e_fail "the recorder's window did not come"
e2e_wait_for 5 e2e_window_visible "$recorder" || e2e_fail "the recorder's window is not shown"
give_recorder_keyboard "$recorder"
xdotool type --delay 50 ab
e2e_wait_for 5 keys_are ab || e2e_fail "the user's program did not get the keyboard first (got '$(keys)')"

lock_silence_until_cover 20 >/dev/null || e2e_fail "no cover within 20 s"
e2e_wait_for 5 recorder_unfocused || e2e_fail "the cover did not take the keyboard from the user's program"
xdotool type --delay 50 xyz
xdotool key Return
# No event says that a key went nowhere, and a cover closed by Return would need up to 2 s to
# be unmapped: the keys get 1.5 s to show their effect. (Keys that reach the user's program
# late also fail the last check, which wants exactly "abcd".)
sleep 1.5
keys_are ab || e2e_fail "keys typed on the cover reached the user's program (it has '$(keys)')"
lock_cover_up || e2e_fail "the keys took the cover away"

lock_answer_until_gone 10 >/dev/null || e2e_fail "the cover stayed after the device answered"
give_recorder_keyboard "$recorder"
xdotool type --delay 50 cd
e2e_wait_for 5 keys_are abcd ||
  e2e_fail "the user's program did not get the keyboard back when clicked (it has '$(keys)')"
e2e_log "the user's program received '$(keys)'"
e2e_program_running || e2e_fail "the program ended"
