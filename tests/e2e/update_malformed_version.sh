#!/usr/bin/env bash
# A second page that announces "vantrelver[1.0\r\n]" (a version with a stray line break) names
# no version at all: no notice, no browser, and the program goes on to monitor its saved device
# (127.0.0.1, which always answers): main window hidden behind the tray icon. Every attempt of
# the check asked for the second page once.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/update/common.sh"
. "$(dirname "$0")/spine/common.sh"

tray_visible() { e2e_title_visible "Wine System Tray"; }

update_record_browser
update_serve $'<html>vantrelver[1.0\r\n] vantreldl[http://@HOST@/dl/Vantrel.exe]</html>'
saved=$E2E_TMP/saved
mkdir -p "$saved"
printf '127.0.0.1' >"$saved/ip.ini"
printf '2' >"$saved/zq.ini"
printf '4' >"$saved/cs.ini"
e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
started=$(date +%s%3N)
e2e_start_program

e2e_wait_for 60 tray_visible || e2e_fail "no tray icon: start-up did not go on"
e2e_log "tray icon up $(($(date +%s%3N) - started)) ms after the start"
e2e_wait_for 30 test -n "$(spine_main_id)" || e2e_fail "no main window"
sleep 4
e2e_screenshot update_malformed_version
e2e_program_running || e2e_fail "the program ended"
spine_main_hidden || e2e_fail "the main window is visible: not monitoring"
spine_no_message_box || e2e_fail "a message box appeared"
update_browser_opened && e2e_fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
[ "$(update_second_page_requests)" = 3 ] || e2e_fail "requests: $(update_request_lines)"
e2e_log "a version with a line break is no version: the program monitors"
