#!/usr/bin/env bash
# A second page that announces "vantrelver[1.0\r\n]" (a version with a stray line break) names
# no version at all: no notice, no browser, and the program goes on to monitor its saved device
# (a namespace test host that answers: a monitor tick's echo reaches it) with its main window
# hidden behind the tray icon. Every attempt of
# the check asked for the second page once.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/update/common.sh"
. "$(dirname "$0")/spine/common.sh"

tray_visible() { e2e_title_visible "Wine System Tray"; }

update_record_browser
update_serve $'<html>vantrelver[1.0\r\n] vantreldl[http://@HOST@/dl/Vantrel.exe]</html>'
e2e_nshost_create malfor
saved=$E2E_TMP/saved
mkdir -p "$saved"
printf '%s' "$E2E_NSHOST_ADDR" >"$saved/ip.ini"
printf '1' >"$saved/zq.ini"
printf '4' >"$saved/cs.ini"
e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
started=$(date +%s%3N)
e2e_start_program

e2e_wait_for 60 tray_visible || e2e_fail "no tray icon: start-up did not go on"
e2e_log "tray icon up $(($(date +%s%3N) - started)) ms after the start"
# Start-up stops probing at the first answer, so a second echo comes from a monitor tick.
ticked() { [ "$(e2e_nshost_echoes malfor)" -ge 2 ]; }
e2e_wait_for 30 ticked || e2e_fail "no monitor tick reached the phone: not monitoring"
e2e_program_running || e2e_fail "the program ended"
# Wine unmaps a hidden window up to 2 s late without a window manager.
e2e_wait_for 5 spine_main_hidden || e2e_fail "the main window is visible: not monitoring"
e2e_screenshot update_malformed_version
spine_no_message_box || e2e_fail "a message box appeared"
update_browser_opened && e2e_fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
[ "$(update_second_page_requests)" = 3 ] || e2e_fail "requests: $(update_request_lines)"
e2e_log "a version with a line break is no version: the program monitors"
