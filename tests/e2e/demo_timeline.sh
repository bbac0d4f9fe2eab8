#!/usr/bin/env bash
# The headless demonstration (scripts/demo, the run command without a display) on this build:
# it prints its whole timeline in order with a screenshot of the cover, exits 0 and leaves no
# namespace, program or virtual display behind. Interrupted like Ctrl+C once monitoring, it
# cleans up just the same. With --loopback-phone (what a run without root does) the phone is
# 127.0.0.1, the demo says so, and the timeline stops at monitoring.
# e2e-timeout: 600
# e2e-cost: 45
. "$(dirname "$0")/lib/lib.sh"
trap 'rc=$?; vantrel_prefix_private_drop; _e2e_release_run_id; rm -rf "$E2E_TMP"; exit $rc' EXIT

demo=$VANTREL_SOURCE_DIR/scripts/demo
# The demo runs as a user runs it: in the prefix given to it (here one of this scenario's own,
# made from the build's and removed at the end) and on the build's own update port, which
# CTest gives this scenario alone (RESOURCE_LOCK).
# e2e-resource-lock: update_port
unset E2E_SIDE_BY_SIDE
vantrel_wine_env "$VANTREL_BUILD_DIR"
vantrel_prefix_private "$VANTREL_BUILD_DIR" "$E2E_NAME" || e2e_fail "no Wine prefix for the demo"
export VANTREL_WINEPREFIX=$WINEPREFIX
unset DISPLAY
# The demo names its test host with this run's number.
export E2E_RUN_ID

# Processes the demo left behind: everything it starts (virtual display, Wine processes, the
# update server) runs with the prefix in its environment.
leftovers() {
  local e
  for e in /proc/[0-9]*/environ; do
    grep -qz "^WINEPREFIX=$VANTREL_WINEPREFIX\$" "$e" 2>/dev/null || continue
    e=${e%/environ}
    ps -o pid=,args= -p "${e#/proc/}"
  done
}
nothing_left() { [ -z "$(leftovers)" ]; }
no_namespace() { ! ip netns list 2>/dev/null | grep -q "^vtl-$(e2e_nshost_name demo)\b"; }

# The lines of timeline $1 include steps $2... in this order, timed from the start.
check_timeline() {
  local out=$1 line=0 n s
  shift
  for s in "$@"; do
    n=$(grep -n -F "$s" "$out" | head -n1 | cut -d: -f1)
    [ -n "$n" ] || e2e_fail "the timeline has no line '$s'"
    [ "$n" -gt "$line" ] || e2e_fail "'$s' is out of order"
    line=$n
  done
  # Each step is timed from the start: "  12.3 s  ...".
  grep -E '^ *[0-9]+\.[0-9] s  ' "$out" | awk '{ if ($1 + 0 < last) exit 1; last = $1 + 0 }' ||
    e2e_fail "the timeline's times go backwards"
}

# --- A whole run -----------------------------------------------------------------------------
"$demo" --build-dir "$VANTREL_BUILD_DIR" >"$E2E_TMP/demo.out" 2>&1
rc=$?
cat "$E2E_TMP/demo.out" >&2
[ $rc -eq 0 ] || e2e_fail "scripts/demo exited with $rc"

# Run as root (as the tests are), the phone is a namespace test host that goes and comes back.
grep -q 'stand-in phone 198\.51\.100\.[0-9]*: a network namespace test host' "$E2E_TMP/demo.out" ||
  e2e_fail "the demo did not use a namespace test host"
check_timeline "$E2E_TMP/demo.out" "started Vantrel.exe" "monitoring: main window hidden, tray icon up" \
  "phone gone" "cover up after" "screenshot of the cover" "phone back" "cover gone after" \
  "timeline completed"
shot=$(sed -n 's/.*screenshot of the cover: //p' "$E2E_TMP/demo.out")
[ -s "$shot" ] || e2e_fail "no screenshot at $shot"
# The cover shows SG.jpg: not a black screen.
[ "$(convert "$shot" -format '%[fx:maxima > 0.2]' info:)" = 1 ] || e2e_fail "the screenshot of the cover is dark"
# The demo's clean-up ends its processes and removes its namespace as it exits; the system
# reaps them a moment later.
e2e_wait_for 5 no_namespace || e2e_fail "the demo left its namespace behind"
e2e_wait_for 5 nothing_left
left=$(leftovers)
[ -z "$left" ] || e2e_fail "the demo left processes behind: $left"

# --- The phone is this machine -----------------------------------------------------------------
"$demo" --build-dir "$VANTREL_BUILD_DIR" --loopback-phone >"$E2E_TMP/demo-lo.out" 2>&1
rc=$?
cat "$E2E_TMP/demo-lo.out" >&2
[ $rc -eq 0 ] || e2e_fail "scripts/demo --loopback-phone exited with $rc"
check_timeline "$E2E_TMP/demo-lo.out" "stand-in phone 127.0.0.1: this machine itself" \
  "note: 127.0.0.1 can never go away, so the cover never comes" "started Vantrel.exe" \
  "monitoring: main window hidden, tray icon up" "the phone (127.0.0.1) cannot go away" \
  "partial timeline"
grep -q 'phone gone\|cover up' "$E2E_TMP/demo-lo.out" && e2e_fail "the loopback phone went away"
e2e_wait_for 5 nothing_left
left=$(leftovers)
[ -z "$left" ] || e2e_fail "the demo with the loopback phone left processes behind: $left"

# --- Interrupted like Ctrl+C -------------------------------------------------------------------
# Job control gives the demo a process group of its own, as a terminal's foreground job has;
# Ctrl+C sends SIGINT to that whole group.
set -m
"$demo" --build-dir "$VANTREL_BUILD_DIR" >"$E2E_TMP/demo-int.out" 2>&1 &
pid=$!
set +m
grep_monitoring() { grep -q 'monitoring:' "$E2E_TMP/demo-int.out"; }
if ! e2e_wait_for 240 grep_monitoring; then
  kill -INT -- -"$pid" 2>/dev/null
  cat "$E2E_TMP/demo-int.out" >&2
  e2e_fail "the second run did not reach monitoring"
fi
kill -INT -- -"$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
e2e_wait_for 30 ended || { kill -KILL -- -"$pid"; e2e_fail "the demo did not end within 30 s of Ctrl+C"; }
wait "$pid"
rc=$?
cat "$E2E_TMP/demo-int.out" >&2
[ $rc -ne 0 ] || e2e_fail "an interrupted demo reported success"
grep -q 'interrupted' "$E2E_TMP/demo-int.out" || e2e_fail "the demo did not say it was interrupted"
e2e_wait_for 5 no_namespace || e2e_fail "the interrupted demo left its namespace behind"
e2e_wait_for 5 nothing_left
left=$(leftovers)
[ -z "$left" ] || e2e_fail "the interrupted demo left processes behind: $left"
e2e_log "demo: timeline complete, clean after a whole run and after Ctrl+C"
