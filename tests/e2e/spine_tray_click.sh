#!/usr/bin/env bash
# The tray icon is the way back to the main window: with the program monitoring (window
# hidden), a click on its icon in Wine's system tray window shows the main window in front;
# once it has been minimised, a click brings it back restored and in front.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

spine_serve_current_version
e2e_nshost_create sptray
e2e_program_dir
printf '%s' "$E2E_NSHOST_ADDR" >"$E2E_PROGRAM_DIR/ip.ini"
printf '3' >"$E2E_PROGRAM_DIR/zq.ini"
printf '5' >"$E2E_PROGRAM_DIR/cs.ini"
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"

# Wine's tray window lays its icons out from the left in squares as high as the window; ours
# is the only one: click the middle of the first square.
click_tray() {
  local tray X Y WIDTH HEIGHT SCREEN WINDOW
  tray=$(e2e_find_window "Wine System Tray" | head -n1)
  [ -n "$tray" ] || e2e_fail "no tray window"
  eval "$(xdotool getwindowgeometry --shell "$tray")"
  xdotool mousemove $((X + HEIGHT / 2)) $((Y + HEIGHT / 2)) click 1
}

# "visible iconic foreground" of the main window, as Windows sees it. (Without a window manager
# a minimised window stays mapped on X, so only Windows' view tells minimised from restored.)
main_state() { e2e_tool state "$E2E_MAIN_TITLE" && cat "$E2E_TOOL_OUT"; }
main_in_front() { [ "$(main_state)" = "1 0 1" ] && spine_main_visible; }

click_tray
e2e_wait_for 10 main_in_front ||
  e2e_fail "after a click on the tray icon the main window is not shown in front (visible iconic foreground: $(main_state); X mapped: $(spine_main_visible && echo yes || echo no))"
e2e_screenshot spine_tray_click
e2e_log "a click on the tray icon showed the main window in front"

e2e_tool minimize "$E2E_MAIN_TITLE" || e2e_fail "cannot minimise the main window"
iconic() { [ "$(main_state | cut -d' ' -f2)" = 1 ]; }
e2e_wait_for 10 iconic || e2e_fail "the main window did not minimise ($(main_state))"
click_tray
e2e_wait_for 10 main_in_front ||
  e2e_fail "after a click on the tray icon the minimised main window is not restored in front (visible iconic foreground: $(main_state); X mapped: $(spine_main_visible && echo yes || echo no))"
e2e_screenshot spine_tray_click_restored
e2e_program_running || e2e_fail "the program ended"
e2e_log "a click on the tray icon restored the minimised main window in front"
