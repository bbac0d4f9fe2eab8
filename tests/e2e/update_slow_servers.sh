#!/usr/bin/env bash
# Update servers that hold start-up: a first page that comes after 20 s and names a second page
# that never comes, and a first page sent one byte a second. The check ends 60 s after it began
# whatever the servers do, and the program goes on to monitor its saved device (127.0.0.1). It
# arms the monitor timer before the main window's first show, so that show marks the start of
# monitoring; the window is then hidden (Wine unmaps it up to 2 s late without a window
# manager). From the check's first request to monitoring takes at most 62 s each time. The
# figures, also from the process start, are logged. A third first page sends its headers at once
# and its body a byte a second. Each trickling server's connection, left to an abandoned worker
# once the check has given up, is closed by the program within 30 s after the check's deadline
# (60 s from the request; the long body would otherwise hold it for minutes): the time from the
# deadline to the close is logged.
# The three checks run at once, each in a run of this script of its own (its own Wine prefix,
# display, update port and program directory: "update_slow_servers.sh slow|trickle|body"), and
# each asserts its own bounds.
# e2e-timeout: 300
# e2e-cost: 75
# e2e-processors: 3
if [ $# -eq 0 ]; then
  pids=()
  for check in slow trickle body; do
    E2E_NAME=${E2E_NAME:-update_slow_servers}-$check "$BASH" "$0" "$check" &
    pids+=($!)
  done
  trap 'kill -TERM "${pids[@]}" 2>/dev/null; wait; exit 143' INT TERM HUP
  rc=0
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  exit $rc
fi
check=$1
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/update/common.sh"
. "$(dirname "$0")/spine/common.sh"

tray_visible() { e2e_title_visible "Wine System Tray"; }
now_ms() { date +%s%3N; }

requests_so_far() { e2e_http_requests --field request_line | wc -l; }

# Starts the program watching 127.0.0.1 and prints the milliseconds from the check's first
# request (seen within 0.1 s) to monitoring (seen within 0.2 s); logs the times from the process
# start too.
time_to_monitoring() {
  local saved=$E2E_TMP/saved t0 asked tray shown hidden before
  mkdir -p "$saved"
  printf '127.0.0.1' >"$saved/ip.ini"
  printf '2' >"$saved/zq.ini"
  printf '4' >"$saved/cs.ini"
  e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
  before=$(requests_so_far)
  t0=$(now_ms)
  e2e_start_program
  while [ "$(requests_so_far)" -le "$before" ]; do
    [ $(($(now_ms) - t0)) -lt 30000 ] || e2e_fail "$1: no request to the update server"
    sleep 0.1
  done
  asked=$(now_ms)
  e2e_wait_for 90 tray_visible || e2e_fail "$1: no tray icon after 90 s"
  tray=$(now_ms)
  e2e_wait_for 20 spine_main_visible || e2e_fail "$1: the main window never showed"
  shown=$(now_ms)
  e2e_wait_for 20 spine_main_hidden || e2e_fail "$1: the main window was not hidden"
  hidden=$(now_ms)
  e2e_log "$1: from the process start: first request $((asked - t0)) ms, tray icon $((tray - t0)) ms, monitoring (main window shown) $((shown - t0)) ms, main window hidden $((hidden - t0)) ms"
  e2e_log "$1: from the first request to monitoring: $((shown - asked)) ms"
  spine_no_message_box || e2e_fail "$1: a message box appeared"
  e2e_program_running || e2e_fail "$1: the program ended"
  echo $((shown - asked))
}

update_record_browser
e2e_http_start update

# Waits (the program still running: ending it would close the connection) for the end of the
# trickled connection that is the $2-th recorded, and logs it against the check's deadline.
closed_log=$E2E_HTTP_LOG.closed
trickles_closed() { [ "$(grep -c '"path": "/vtrq.txt"' "$closed_log" 2>/dev/null)" -ge "$1" ]; }
expect_trickle_closed() {
  local entry after_deadline
  e2e_wait_for 60 trickles_closed "$2" ||
    e2e_fail "$1: the trickling server's connection was still open 60 s after monitoring began"
  entry=$(grep '"path": "/vtrq.txt"' "$closed_log" | sed -n "$2p")
  after_deadline=$("$E2E_PYTHON" -c 'import json,sys; e=json.loads(sys.argv[1]); print(e["ended_ms"] - e["began_ms"] - 60000)' "$entry")
  e2e_log "$1: $entry"
  e2e_log "$1: connection closed $after_deadline ms after the check's deadline (60 s after the request reached the server)"
  grep -q '"by": "client"' <<<"$entry" ||
    e2e_fail "$1: the server finished the trickle: the program held the connection to its end"
  [ "$after_deadline" -le 30000 ] ||
    e2e_fail "$1: the trickling connection was closed $after_deadline ms after the deadline"
}

case $check in
  slow)
    e2e_http_route /vtrq.txt --delay 20 \
      --body "vtrq1.0[http://127.0.0.1:$E2E_HTTP_PORT$UPDATE_SECOND_PATH]"
    e2e_http_route "$UPDATE_SECOND_PATH" --never-answer
    ms=$(time_to_monitoring "slow first page, silent second page")
    e2e_stop_program
    [ "$(update_second_page_requests)" = 1 ] || e2e_fail "requests: $(update_request_lines)"
    what="slow servers held"
    ;;
  trickle)
    e2e_http_route /vtrq.txt --trickle 1 \
      --body "vtrq1.0[http://127.0.0.1:$E2E_HTTP_PORT$UPDATE_SECOND_PATH]$(printf '%0300d' 0)"
    ms=$(time_to_monitoring "first page a byte a second")
    expect_trickle_closed "first page a byte a second" 1
    e2e_stop_program
    what="a trickling server held"
    ;;
  body)
    e2e_http_route /vtrq.txt --trickle 1 --trickle-body \
      --body "vtrq1.0[http://127.0.0.1:$E2E_HTTP_PORT$UPDATE_SECOND_PATH]$(printf '%0300d' 0)"
    ms=$(time_to_monitoring "first page's body a byte a second")
    expect_trickle_closed "first page's body a byte a second" 1
    e2e_stop_program
    what="a server trickling its body held"
    ;;
  *) e2e_fail "unknown check $check (slow, trickle or body)" ;;
esac

update_browser_opened && e2e_fail "the browser was asked to open $(cat "$UPDATE_BROWSER_LOG")"
e2e_log "first request to monitoring: $check ${ms} ms"
[ "$ms" -le 62000 ] || e2e_fail "$what start-up for $ms ms"
