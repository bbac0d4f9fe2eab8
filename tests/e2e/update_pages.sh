#!/usr/bin/env bash
# What the update check does with the pages the update server gives it, one row of the table
# below per pair of pages. The first page ("ours" names the second page, "caps" names it with
# its scheme in capitals "HTTP://127.0.0.1:port/", "portal" is a captive portal's login page
# with brackets but no markers, "none" is no server at all: every connection is refused), the
# second page, then what must follow:
#   notice  the notice "软件版本已更新" comes first, with no settings file touched and the
#           browser not yet asked; once it is dismissed the browser is asked to open the download address
#           given (or, for "-", nothing is opened at all: no browser, no Notepad) and the
#           program ends itself with exit code 0, still with no settings file
#   prompt  no notice, nothing opened; start-up goes on: the settings files are read and the
#           setup prompt for the missing address is shown
#   monitor no notice, nothing opened; the program goes on to monitor its saved device (a
#           namespace test host that answers: a monitor tick's echo reaches it) with its main
#           window hidden behind the tray icon
# and how often each page was asked for: each attempt of the check asks for the first page and,
# when that names it, the second page, in that order; three attempts when no attempt finds a
# version. Every request carries the program's user agent, its three default header lines and
# the Host of the loopback server; the first carries the first page's address as its Referer.
# With no server, start-up goes on within 15 s of the start (three refused attempts and their
# two one-second pauses, Wine's start included), far from the check's one-minute deadline (its
# request counts, 0 in the table, are not read: no server records them).
# The rows run at once, each in a run of this script of its own (its own Wine prefix, display,
# update port and namespace names: "update_pages.sh ROW"), and each names its row on failure.
# e2e-timeout: 240
# e2e-cost: 35
# e2e-processors: 7

# row           | first  | second page (@HOST@: 127.0.0.1:port, @CRLF@: \r\n)                         | outcome | first# | second# | browser address
UPDATE_ROWS='
new_version     | ours   | <html>vantrelver[0.9] vantreldl[http://@HOST@/dl/Vantrel-0.9.exe]</html>  | notice  | 1 | 1 | http://@HOST@/dl/Vantrel-0.9.exe
unsafe_download | ours   | vantrelver[0.9]vantreldl[file:///C:/windows/system32/notepad.exe]          | notice  | 1 | 1 | -
current_version | caps   | vantreldl[http://@HOST@/dl/Vantrel.exe] vantrelver[1.0]                    | prompt  | 1 | 1 | -
malformed       | ours   | <html>vantrelver[1.0@CRLF@] vantreldl[http://@HOST@/dl/Vantrel.exe]</html> | monitor | 3 | 3 | -
portal_first    | portal | -                                                                          | prompt  | 3 | 0 | -
portal_second   | ours   | portal                                                                     | prompt  | 3 | 3 | -
no_server       | none   | -                                                                          | prompt  | 0 | 0 | -
'

if [ $# -eq 0 ]; then
  pids=()
  while read -r row _; do
    [ -n "$row" ] || continue
    E2E_NAME=${E2E_NAME:-update_pages}-$row "$BASH" "$0" "$row" &
    pids+=($!)
  done <<<"$UPDATE_ROWS"
  trap 'kill -TERM "${pids[@]}" 2>/dev/null; wait; exit 143' INT TERM HUP
  # A failed row fails the scenario; otherwise a row that had to skip (no namespace test
  # hosts without root) skips it.
  rc=0
  for pid in "${pids[@]}"; do
    wait "$pid"
    case $? in 0) ;; 77) [ $rc = 0 ] && rc=77 ;; *) rc=1 ;; esac
  done
  exit $rc
fi

row=$1
line=$(grep -E "^$row +\|" <<<"$UPDATE_ROWS") || { echo "no row $row" >&2; exit 2; }
IFS='|' read -r _ first second outcome want_first want_second want_opened <<<"$line"
trim() { local v=${1#"${1%%[! ]*}"}; printf '%s' "${v%"${v##*[! ]}"}"; }
first=$(trim "$first") second=$(trim "$second") outcome=$(trim "$outcome")
want_first=$(trim "$want_first") want_second=$(trim "$want_second")
want_opened=$(trim "$want_opened")
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/update/common.sh"
. "$(dirname "$0")/spine/common.sh"

fail() { e2e_fail "row $row: $*"; }

portal='<html><title>[Hotel] Wi-Fi login</title><form action="/login">[room]</form></html>'
first_path=/vtrq.txt

update_record_browser
if [ "$first" = none ]; then
  port=$(e2e_update_port) || e2e_skip "the program's update address is not on loopback"
  # Nothing may listen there: a program that is not ours would make this row meaningless.
  e2e_port_lock "$port"
  e2e_port_free "$port"
else
  e2e_http_start update
  host=127.0.0.1:$E2E_HTTP_PORT
  case $first in
    ours) update_serve_first_page ;;
    caps) e2e_http_route "$first_path" --body "vtrq1.0[HTTP://$host$UPDATE_SECOND_PATH]" ;;
    portal) e2e_http_route "$first_path" --body "$portal" ;;
  esac
  case $second in
    -) ;;
    portal) e2e_http_route "$UPDATE_SECOND_PATH" --body "$portal" ;;
    *) body=${second//@HOST@/$host}
       e2e_http_route "$UPDATE_SECOND_PATH" --body "${body//@CRLF@/$'\r\n'}" ;;
  esac
  want_opened=${want_opened//@HOST@/$host}
fi

# Text of the message box that is up, once it has any (its text control may come a moment
# after the box's window).
message_text_shown() { e2e_tool text "$E2E_MESSAGE_TITLE" && [ -s "$E2E_TOOL_OUT" ]; }

case $outcome in
  notice)
    e2e_program_dir
    e2e_start_program
    box=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || fail "no update notice"
    e2e_wait_for 10 message_text_shown || fail "the notice has no text"
    e2e_expect_message '软件版本已更新'
    e2e_screenshot "update_pages_${row}_notice"
    update_no_settings_files || fail "a settings file exists while the notice is up"
    update_browser_opened && fail "the browser opened before the notice was dismissed"
    e2e_program_running || fail "the program ended before the notice was dismissed"
    # Every Notepad the prefix starts from now on (Wine names the process without ".exe").
    e2e_watch_programs notepad.exe "$E2E_TMP/notepad.log"
    xdotool key --window "$box" Return
    e2e_wait_exit 30 || fail "the program did not end after the notice"
    [ "$E2E_EXIT_CODE" = 0 ] || fail "exit code $E2E_EXIT_CODE"
    if [ "$want_opened" = - ]; then
      # The program opens what it opens before it ends (the process is made before
      # ShellExecute returns); the watcher, polling every 5 ms, needs a moment to see it.
      sleep 0.2
      [ ! -s "$E2E_TMP/notepad.log" ] ||
        fail "the address was opened: $(cat "$E2E_TMP/notepad.log")"
      notepad=$(xdotool search --name 'Notepad' 2>/dev/null | head -n1)
      [ -z "$notepad" ] || fail "the address was opened (Notepad window $notepad)"
      update_browser_opened && fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
    else
      e2e_wait_for 20 update_browser_opened || fail "the browser was not asked to open anything"
      opened=$(head -n1 "$UPDATE_BROWSER_LOG")
      e2e_log "row $row: browser asked to open: $opened"
      [ "$opened" = "$want_opened" ] || fail "the browser was asked to open [$opened]"
    fi
    update_no_settings_files || fail "a settings file was touched"
    ;;
  prompt)
    e2e_program_dir
    started=$(date +%s%3N)
    e2e_start_program
    e2e_wait_for 60 update_startup_went_on || fail "start-up did not go on after the check"
    took=$(($(date +%s%3N) - started))
    e2e_log "row $row: start-up went on $took ms after the start"
    # Wine's start of the program included; a check that waited for its deadline, or for a
    # connection time-out, takes far longer.
    if [ "$first" = none ] && [ "$took" -ge 15000 ]; then
      fail "start-up went on only after $took ms: the check waited for nothing"
    fi
    e2e_wait_window 30 "$E2E_MESSAGE_TITLE" >/dev/null || fail "no setup prompt"
    e2e_screenshot "update_pages_$row"
    e2e_program_running || fail "the program ended"
    update_browser_opened && fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
    ;;
  monitor)
    e2e_nshost_create updpg
    saved=$E2E_TMP/saved
    mkdir -p "$saved"
    printf '%s' "$E2E_NSHOST_ADDR" >"$saved/ip.ini"
    printf '1' >"$saved/zq.ini"
    printf '4' >"$saved/cs.ini"
    e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
    e2e_start_program
    e2e_wait_for 60 e2e_tray_visible || fail "no tray icon: start-up did not go on"
    # Start-up stops probing at the first answer, so a second echo comes from a monitor tick.
    ticked() { [ "$(e2e_nshost_echoes updpg)" -ge 2 ]; }
    e2e_wait_for 30 ticked || fail "no monitor tick reached the phone: not monitoring"
    e2e_program_running || fail "the program ended"
    # Wine unmaps a hidden window up to 2 s late without a window manager.
    e2e_wait_for 5 spine_main_hidden || fail "the main window is visible: not monitoring"
    e2e_screenshot "update_pages_$row"
    spine_no_message_box || fail "a message box appeared"
    update_browser_opened && fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
    ;;
  *) fail "unknown outcome $outcome" ;;
esac

[ "$first" = none ] && { e2e_log "row $row: as expected"; exit 0; }

# The requests, in order: each attempt asks for the first page, then for the second page when
# the first names it.
e2e_stop_program
lines=$(update_request_lines)
want_lines=$(for ((i = 0; i < want_first; i++)); do
  echo "GET $first_path HTTP/1.1"
  [ "$want_second" -gt 0 ] && echo "GET $UPDATE_SECOND_PATH HTTP/1.1"
done)
[ "$(grep -c . <<<"$want_lines")" = "$((want_first + want_second))" ] ||
  fail "the table asks for $want_first first and $want_second second pages: not whole attempts"
[ "$lines" = "$want_lines" ] ||
  fail "requests (want $want_first of the first page, $want_second of the second): $(paste -sd ';' <<<"$lines")"
n=$(grep -c . <<<"$lines")
for ((i = 0; i < n; i++)); do
  headers=$(e2e_http_requests --field headers --index $i)
  shown=$(paste -sd '|' <<<"$headers")
  grep -qx 'User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)' <<<"$headers" ||
    fail "request $i has no user agent line: $shown"
  grep -qx 'Accept-Language: zh-cn' <<<"$headers" || fail "request $i has no Accept-Language: zh-cn: $shown"
  grep -q '^Accept: image/gif, .*\*/\*$' <<<"$headers" || fail "request $i has no Accept line: $shown"
  grep -qx "Host: $host" <<<"$headers" || fail "request $i was asked for with: $shown"
  [ "$i" -gt 0 ] || grep -qx "Referer: http://$host$first_path" <<<"$headers" ||
    fail "request 0 has no Referer line: $shown"
done
e2e_log "row $row: as expected"
