#!/usr/bin/env bash
# The published version equals the program's own "1.0": no notice, no browser, and start-up
# goes on (settings files read, setup prompt for the missing address). Each page is asked for
# once. The first page names the second with its scheme in capitals ("HTTP://127.0.0.1:port/"):
# it is asked for from the loopback server all the same.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/update/common.sh"

update_record_browser
update_serve "vantreldl[http://@HOST@/dl/Vantrel.exe] vantrelver[1.0]"
e2e_http_route /vtrq.txt --body "vtrq1.0[HTTP://127.0.0.1:$E2E_HTTP_PORT$UPDATE_SECOND_PATH]"
e2e_program_dir
e2e_start_program

e2e_wait_for 60 update_startup_went_on || e2e_fail "start-up did not go on after the check"
prompt=$(e2e_wait_window 30 "$E2E_MESSAGE_TITLE") || e2e_fail "no setup prompt"
sleep 1
e2e_screenshot update_current_version
e2e_program_running || e2e_fail "the program ended"
update_browser_opened && e2e_fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
update_request_lines | head -n1 | grep -qx 'GET /vtrq.txt HTTP/1.1' ||
  e2e_fail "requests: $(update_request_lines)"
[ "$(update_second_page_requests)" = 1 ] || e2e_fail "requests: $(update_request_lines)"
e2e_http_requests --field headers --index 1 | grep -qx "Host: 127.0.0.1:$E2E_HTTP_PORT" ||
  e2e_fail "the second page was asked for with: $(e2e_http_requests --field headers --index 1)"
e2e_log "same version: start-up went on"
