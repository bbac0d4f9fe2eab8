#!/usr/bin/env bash
# The setup panel and the keyboard, with real clicks and keys. While the panel is up, a click on
# a blank part of it over the hidden period box, then a key: zq.ini unchanged; a click over the
# hidden "Windows 锁定" radio button: the leave action unchanged. Enter in the address box
# confirms the address. Then, with the panel gone, Tab from 编辑框1 reaches 编辑框2 and Shift+Tab
# from 编辑框3 reaches it too: a digit typed there is the new period in zq.ini.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

# Control id of 单选框1 (100 + its place in the creation order): the lock window.
RADIO_LOCK_WINDOW=109

file_is() { [ "$(cat "$E2E_PROGRAM_DIR/$1" 2>/dev/null)" = "$2" ]; }

# Gives window $1 the keyboard and clicks its client point ($2, $3).
click_client() {
  xdotool windowfocus "$1" 2>/dev/null
  sleep 0.3
  spine_client_to_screen "$1" "$2" "$3"
  xdotool mousemove "$SPINE_X" "$SPINE_Y" click 1
  sleep 0.3
}

checked_radios() {
  e2e_tool checked "$E2E_MAIN_TITLE" || e2e_fail "the main window cannot be read"
  tr -d '\r' <"$E2E_TOOL_OUT" | sort | paste -sd' '
}

spine_serve_current_version
e2e_program_dir
e2e_start_program
prompt=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || e2e_fail "no setup prompt"
spine_dismiss "$prompt"
main=$(spine_wait_main_visible 20) || e2e_fail "the main window did not show after the prompt"
spine_wait_pixel_white 5 8 40 || e2e_fail "the setup panel is not shown"
zq=$(cat "$E2E_PROGRAM_DIR/zq.ini")
[ "$(checked_radios)" = "$RADIO_LOCK_WINDOW" ] || e2e_fail "leave action at start: $(checked_radios)"

# Over the period box (编辑框2, client centre 192, 40), then a key.
click_client "$main" 192 40
xdotool type --delay 40 5
# No event marks a key that changed nothing: it gets half a second to reach a file.
sleep 0.5
file_is zq.ini "$zq" || e2e_fail "a click on the panel reached the hidden period box: zq.ini holds $(cat "$E2E_PROGRAM_DIR/zq.ini")"
# Over "Windows 锁定" (单选框6, client centre 189, 108).
click_client "$main" 189 108
sleep 0.3
[ "$(checked_radios)" = "$RADIO_LOCK_WINDOW" ] ||
  e2e_fail "a click on the panel changed the hidden leave action: checked $(checked_radios)"
e2e_log "clicks on the panel over the hidden settings changed nothing"

spine_type_address "$main" 127.0.0.1
e2e_wait_for 10 file_is ip.ini 127.0.0.1 || e2e_fail "Enter in the address box did not confirm it"
e2e_wait_for 10 file_is zq.ini 2 || e2e_fail "the confirmation did not reset the period"
panel_gone() { ! spine_pixel_white 8 40; }
e2e_wait_for 5 panel_gone || e2e_fail "the setup panel is still shown"
[ "$(checked_radios)" = "$RADIO_LOCK_WINDOW" ] || e2e_fail "the leave action changed: $(checked_radios)"

# Tab from 编辑框1 (client 84, 40) selects 编辑框2's text; a digit replaces it.
click_client "$main" 84 40
xdotool key Tab
xdotool type 7
e2e_wait_for 5 file_is zq.ini 7 || e2e_fail "Tab from 编辑框1 did not reach 编辑框2: zq.ini holds $(cat "$E2E_PROGRAM_DIR/zq.ini")"
# Shift+Tab from 编辑框3 (client 288, 40).
click_client "$main" 288 40
xdotool key shift+Tab
xdotool type 9
e2e_wait_for 5 file_is zq.ini 9 || e2e_fail "Shift+Tab from 编辑框3 did not reach 编辑框2: zq.ini holds $(cat "$E2E_PROGRAM_DIR/zq.ini")"
file_is cs.ini 4 || e2e_fail "cs.ini changed: $(cat "$E2E_PROGRAM_DIR/cs.ini")"
file_is ip.ini 127.0.0.1 || e2e_fail "ip.ini changed"
e2e_program_running || e2e_fail "the program ended"
e2e_log "Enter confirmed the address; Tab and Shift+Tab reached the period box"
