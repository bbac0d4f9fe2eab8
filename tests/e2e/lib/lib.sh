# shellcheck shell=bash
# End-to-end fixtures for scenarios written in bash (tests/e2e/*.sh). Source it, then call
# e2e_begin. Everything started through these functions is stopped at exit, also on failure.
#
# Environment (set by e2e.cmake): VANTREL_BUILD_DIR, VANTREL_EXE (the Vantrel.exe under test),
# VANTREL_SOURCE_DIR, VANTREL_UPDATE_URL (the address baked into the program), E2E_SIDE_BY_SIDE.
#
# Side by side (E2E_SIDE_BY_SIDE=1, how CTest runs the scenarios): each scenario gets a Wine
# prefix of its own, made from the build's prefix and removed at the end (so stopping its
# program ends no other scenario's), and an update port of its own: its copies of the program
# (e2e_program_dir) ask 127.0.0.1 on that port instead of the build's port (the address is
# rewritten in the copy, same length), and e2e_update_port / e2e_http_start update use it.
# Without it (scripts/demo) the scenario locks the prefix named by VANTREL_WINEPREFIX and uses
# the build's own update port.
#
#   e2e_begin                       the scenario's Wine prefix (see above), a virtual display
#   e2e_program_dir [file...]       fresh program directory with Vantrel.exe and the files given
#                                   (sets E2E_PROGRAM_DIR); named E2E_PROGRAM_NAME when that
#                                   is set (letters outside code page 936, say)
#   e2e_start_program [args...]     start Vantrel.exe from E2E_PROGRAM_DIR (sets E2E_PROGRAM_PID)
#   e2e_program_running             true while it runs
#   e2e_wait_exit SECONDS           wait for it to end; sets E2E_EXIT_CODE; false on timeout
#   e2e_stop_program                end it and every Wine process of the prefix
#   e2e_wait_for SECONDS CMD...     poll CMD every 0.2 s until it succeeds; false on timeout
#   e2e_find_window TITLE           ids of windows whose title is exactly TITLE (visible or not)
#   e2e_wait_window SECONDS TITLE   wait for such a window; prints its id
#   e2e_window_visible ID           true when the window is mapped
#   e2e_title_visible TITLE         true when a window titled exactly TITLE is mapped
#   e2e_screenshot NAME             whole screen into $E2E_ARTIFACTS/NAME.png
#   e2e_two_monitors                after e2e_begin: a desktop of two monitors side by side
#                                   (1024x768 primary, 800x600 right of it), for scenarios that
#                                   set VANTREL_WINEPREFIX=$VANTREL_BUILD_DIR/wineprefix-xinerama
#                                   before e2e_begin (that prefix takes monitors from Xinerama)
#   e2e_tray_visible                true when Wine's system tray window (our icon) is mapped
#   e2e_main_id                     id of the main window (E2E_MAIN_TITLE), visible or not
#   e2e_wait_monitoring SECONDS     wait for start-up to show the main window, then hide it
#                                   with the tray icon up: the device answered, monitoring runs
#   e2e_tool COMMAND ARGS...        runs tests/vantrel_e2e_tool.exe (sees windows and files
#                                   from inside Wine); its output in E2E_TOOL_OUT
#   e2e_expect_message TEXT         fails unless the message box that is up says exactly TEXT
#                                   (written with \r\n between lines)
#   e2e_nshost_create TAG           namespace ICMP test host (root; else skip) named TAG and a
#                                   number unique to this run; its address is then in
#                                   E2E_NSHOST_ADDR (call it directly, not in $(...))
#   e2e_nshost_silent|answer|down|up|remove TAG
#   e2e_nshost_echoes TAG           echo requests the host has received so far, answered or not
#   e2e_nshost_replies TAG          echo replies the host has sent so far
#   e2e_http_start [PORT|update]    loopback HTTP server (free port, or the program's update port);
#                                   sets E2E_HTTP_PORT, E2E_HTTP_ROUTES, E2E_HTTP_LOG
#   e2e_port_lock PORT              take turns on a fixed port with other builds' runs
#   e2e_port_free PORT              fail, saying so, when another program listens on PORT
#   e2e_http_route PATH [opts...]   script a page (see lib/httpserver.py route --help)
#   e2e_http_requests [opts...]     print the recorded requests (lib/httpserver.py requests)
#   e2e_log MSG / e2e_fail MSG / e2e_skip MSG (exit 77; with CI=true a failure instead)
#
# Run Wine programs with their output in a file, not in $(...): Wine's helper processes
# inherit it and hold the pipe open until the session ends.
#
set -u
# Window titles: the main window has two leading blanks; every message box has this caption.
E2E_MAIN_TITLE="  Vantrel"
E2E_MESSAGE_TITLE="信息："
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The system's Python (the fixtures need nothing else; a version manager's shim would stand
# between the scenario and the server process it starts).
if [ -x /usr/bin/python3 ]; then E2E_PYTHON=/usr/bin/python3; else E2E_PYTHON=python3; fi
. "$E2E_LIB/../../harness/wine-env.sh"

: "${VANTREL_BUILD_DIR:?e2e: VANTREL_BUILD_DIR is not set (run through ctest)}"
: "${VANTREL_EXE:=$VANTREL_BUILD_DIR/Vantrel.exe}"
: "${VANTREL_SOURCE_DIR:=$(cd "$E2E_LIB/../../.." && pwd)}"
: "${VANTREL_UPDATE_URL:=}"
E2E_NAME=${E2E_NAME:-$(basename "$0" | sed 's/\.[a-z]*$//')}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$VANTREL_BUILD_DIR/e2e-artifacts}
mkdir -p "$E2E_ARTIFACTS"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-e2e-$E2E_NAME.XXXXXX")
E2E_PROGRAM_DIR=""
E2E_PROGRAM_PID=""
E2E_EXIT_CODE=""
E2E_HTTP_PID=""
E2E_NSHOSTS=()
# Namespaces and links are machine-wide: a number unique among the runs on this machine keeps
# two runs (of this build or another checkout) off each other's test hosts. Reserved under
# /tmp until the run ends (a reservation whose owner has gone is taken over).
E2E_RUN_IDS=/tmp/vantrel-e2e-run-ids
E2E_RUN_ID_OWNED=""
_e2e_reserve_run_id() {
  mkdir -p "$E2E_RUN_IDS" || return 1
  (
    flock 7
    id=$(($$ % 100000))
    for _ in $(seq 100000); do
      owner=$(cat "$E2E_RUN_IDS/$id" 2>/dev/null)
      if [ -z "$owner" ] || ! kill -0 "$owner" 2>/dev/null; then
        echo $$ >"$E2E_RUN_IDS/$id" && { echo "$id"; exit 0; }
      fi
      id=$(((id + 1) % 100000))
    done
    exit 1
  ) 7>"$E2E_RUN_IDS/lock"
}
if [ -z "${E2E_RUN_ID:-}" ]; then
  E2E_RUN_ID=$(_e2e_reserve_run_id) || { echo "e2e: no free run number in $E2E_RUN_IDS" >&2; exit 1; }
  E2E_RUN_ID_OWNED=1
fi
E2E_UPDATE_PORT=""
E2E_SCREEN=${E2E_SCREEN:-1280x1024x24}

e2e_log() { printf '[%s %s] %s\n' "$(date +%T.%3N)" "$E2E_NAME" "$*" >&2; }
e2e_fail() { e2e_log "FAIL: $*"; exit 1; }
e2e_skip() {
  if [ "${CI:-}" = true ]; then
    e2e_log "FAIL (CI=true, a skip is not allowed): $*"
    exit 1
  fi
  e2e_log "SKIP: $*"
  exit 77
}

e2e_cleanup() {
  local rc=$?
  trap - EXIT
  trap "" INT TERM HUP  # a second signal must not cut the clean-up short
  set +e
  if [ -n "${E2E_WATCHDOG:-}" ]; then
    # Its sleep first: once the watchdog is gone the sleep would belong to init, out of reach,
    # and hold every file the scenario inherited (a caller's lock among them) for minutes.
    pkill -TERM -P "$E2E_WATCHDOG" 2>/dev/null
    kill "$E2E_WATCHDOG" 2>/dev/null
  fi
  e2e_stop_program
  vantrel_xephyr_stop
  if [ -n "$E2E_HTTP_PID" ]; then kill "$E2E_HTTP_PID" 2>/dev/null; wait "$E2E_HTTP_PID" 2>/dev/null; fi
  local h
  for h in "${E2E_NSHOSTS[@]}"; do "$E2E_LIB/nshost" remove "$h"; done
  for h in "${E2E_MOUNTS[@]}"; do umount "$h" 2>/dev/null; done
  vantrel_xvfb_stop
  vantrel_prefix_private_drop
  _e2e_release_run_id
  if [ $rc -ne 0 ] && [ $rc -ne 77 ] && [ -n "$E2E_PROGRAM_DIR" ]; then
    rm -rf "$E2E_ARTIFACTS/$E2E_NAME-program-dir"
    cp -r "$E2E_PROGRAM_DIR" "$E2E_ARTIFACTS/$E2E_NAME-program-dir" 2>/dev/null &&
      e2e_log "program directory kept in $E2E_ARTIFACTS/$E2E_NAME-program-dir"
  fi
  rm -rf "$E2E_TMP"
  exit $rc
}

e2e_begin() {
  trap e2e_cleanup EXIT
  trap 'e2e_log "stopped by a signal"; exit 143' INT TERM HUP
  # End (and clean up) shortly before CTest's time limit, which would kill without clean-up.
  # The shell runs its trap only once the command in the foreground ends: end that too. The
  # watchdog holds none of the scenario's output (CTest waits for every holder to close it).
  if [ -n "${E2E_TIMEOUT:-}" ] && [ "$E2E_TIMEOUT" -gt 30 ]; then
    (sleep $((E2E_TIMEOUT - 15)) && kill -TERM $$ && pkill -TERM -P $$) \
      </dev/null >/dev/null 2>&1 9>&- 8>&- &
    E2E_WATCHDOG=$!
  fi
  [ -f "$VANTREL_EXE" ] || e2e_fail "no program at $VANTREL_EXE"
  local t
  for t in Xvfb xdotool import python3 "$VANTREL_WINE"; do
    command -v "$t" >/dev/null || e2e_fail "$t is missing (scripts/install-deps installs it)"
  done
  vantrel_wine_env "$VANTREL_BUILD_DIR"
  if [ "${E2E_SIDE_BY_SIDE:-0}" = 1 ]; then
    vantrel_prefix_private "$VANTREL_BUILD_DIR" "$E2E_NAME" \
      "$(basename "${VANTREL_WINEPREFIX:-wineprefix}")" ||
      e2e_fail "a Wine prefix for this scenario could not be made"
    # Programs the scenario runs through wine-run use it too.
    export VANTREL_WINEPREFIX=$WINEPREFIX
    _e2e_private_update_port
  else
    # One scenario at a time per prefix: wine-run and other scenarios wait here.
    exec 9>"$VANTREL_WINE_LOCK"
    flock 9
    vantrel_prefix_ensure || e2e_fail "the Wine prefix could not be made"
  fi
  export VANTREL_WINE_LOCK_HELD=1
  vantrel_wineserver_kill
  vantrel_xvfb_start "$E2E_SCREEN" || e2e_fail "Xvfb did not start"
  e2e_log "display $DISPLAY, prefix $WINEPREFIX"
}

# Makes the program directory read-only as a read-only share would be, for root too (a
# read-only bind mount of itself; needs root, else skips). Undone at clean-up.
E2E_MOUNTS=()
e2e_program_dir_read_only() {
  [ "$(id -u)" = 0 ] || e2e_skip "a read-only folder needs root (a read-only bind mount)"
  mount --bind "$E2E_PROGRAM_DIR" "$E2E_PROGRAM_DIR" || e2e_fail "cannot bind-mount the folder"
  E2E_MOUNTS+=("$E2E_PROGRAM_DIR")
  mount -o remount,ro,bind "$E2E_PROGRAM_DIR" || e2e_fail "cannot make the folder read-only"
  ! touch "$E2E_PROGRAM_DIR/probe" 2>/dev/null || e2e_fail "the folder is still writable"
}

e2e_program_dir() {
  E2E_PROGRAM_DIR=$(mktemp -d "$E2E_TMP/program.XXXX")
  if [ -n "${E2E_PROGRAM_NAME:-}" ]; then
    E2E_PROGRAM_DIR=$E2E_PROGRAM_DIR/$E2E_PROGRAM_NAME
    mkdir "$E2E_PROGRAM_DIR" || e2e_fail "cannot make the folder $E2E_PROGRAM_NAME"
  fi
  cp "$VANTREL_EXE" "$E2E_PROGRAM_DIR/Vantrel.exe"
  if [ -n "$E2E_UPDATE_PORT" ]; then
    _e2e_rewrite_update_port "$E2E_PROGRAM_DIR/Vantrel.exe" ||
      e2e_fail "cannot give the program's copy the update port $E2E_UPDATE_PORT"
  fi
  local f
  for f in "$@"; do cp -r "$f" "$E2E_PROGRAM_DIR/" || e2e_fail "cannot copy $f"; done
}

e2e_start_program() {
  [ -n "$E2E_PROGRAM_DIR" ] || e2e_program_dir
  E2E_EXIT_CODE=""
  (cd "$E2E_PROGRAM_DIR" && exec "$VANTREL_WINE" ./Vantrel.exe "$@" 9>&- 8>&- </dev/null \
     >>"$E2E_TMP/program.log" 2>&1) &
  E2E_PROGRAM_PID=$!
  e2e_log "started Vantrel.exe (pid $E2E_PROGRAM_PID) in $E2E_PROGRAM_DIR"
}

e2e_program_running() { [ -n "$E2E_PROGRAM_PID" ] && kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }

_e2e_program_ended() { ! e2e_program_running; }
e2e_wait_exit() {
  e2e_wait_for "$1" _e2e_program_ended || return 1
  wait "$E2E_PROGRAM_PID" 2>/dev/null
  E2E_EXIT_CODE=$?
  E2E_PROGRAM_PID=""
}

e2e_stop_program() {
  if e2e_program_running; then kill "$E2E_PROGRAM_PID" 2>/dev/null; fi
  [ -n "${WINEPREFIX:-}" ] && vantrel_wineserver_kill
  if [ -n "$E2E_PROGRAM_PID" ]; then wait "$E2E_PROGRAM_PID" 2>/dev/null; E2E_PROGRAM_PID=""; fi
  return 0
}

e2e_wait_for() {
  local deadline=$(($(date +%s%3N) + ${1%.*} * 1000))
  shift
  while ! "$@"; do
    [ "$(date +%s%3N)" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

e2e_find_window() {
  # xdotool takes a regular expression; match the title exactly.
  local re
  re=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')
  xdotool search --name "^$re\$" 2>/dev/null
}

_e2e_window_present() { [ -n "$(e2e_find_window "$_e2e_title")" ]; }
e2e_wait_window() {
  _e2e_title=$2
  e2e_wait_for "$1" _e2e_window_present || return 1
  e2e_find_window "$2" | head -n1
}

e2e_window_visible() { xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

# True when some window whose title is exactly TITLE is mapped.
e2e_title_visible() {
  local id
  for id in $(e2e_find_window "$1"); do
    e2e_window_visible "$id" && return 0
  done
  return 1
}

e2e_screenshot() {
  import -window root "$E2E_ARTIFACTS/$1.png" && e2e_log "screenshot $E2E_ARTIFACTS/$1.png"
}

# Xephyr with two screens joined by Xinerama inside the virtual display; Wine is told to take
# its monitors from Xinerama (Xvfb alone puts two screens on top of each other, and its RandR
# cannot add monitors). Switches DISPLAY to the Xephyr display.
E2E_MONITORS="1024x768 800x600"
e2e_two_monitors() {
  command -v Xephyr >/dev/null || e2e_fail "Xephyr is missing (scripts/install-deps installs it)"
  case $WINEPREFIX in
    *-xinerama) ;;
    *) e2e_fail "e2e_two_monitors needs VANTREL_WINEPREFIX=\$VANTREL_BUILD_DIR/wineprefix-xinerama" ;;
  esac
  vantrel_prefix_xinerama || e2e_fail "cannot make $WINEPREFIX take its monitors from Xinerama"
  vantrel_wineserver_kill
  vantrel_xephyr_start "$E2E_MONITORS" || e2e_fail "Xephyr did not start"
  e2e_log "two monitors ($E2E_MONITORS) on display $DISPLAY"
}
# The namespace test host TAG of this run (at most 6 characters before the run's number).
e2e_nshost_name() { printf '%s%s' "${1:0:6}" "$E2E_RUN_ID"; }

e2e_nshost_create() {
  local why name
  why=$("$E2E_LIB/nshost" check) || e2e_skip "$why"
  name=$(e2e_nshost_name "$1")
  E2E_NSHOSTS+=("$name")
  E2E_NSHOST_ADDR=$("$E2E_LIB/nshost" create "$name") ||
    e2e_fail "namespace test host $name could not be made"
}
e2e_nshost_silent() { "$E2E_LIB/nshost" silent "$(e2e_nshost_name "$1")"; }
e2e_nshost_answer() { "$E2E_LIB/nshost" answer "$(e2e_nshost_name "$1")"; }
e2e_nshost_down() { "$E2E_LIB/nshost" down "$(e2e_nshost_name "$1")"; }
e2e_nshost_up() { "$E2E_LIB/nshost" up "$(e2e_nshost_name "$1")"; }
e2e_nshost_remove() { "$E2E_LIB/nshost" remove "$(e2e_nshost_name "$1")"; }
e2e_nshost_echoes() { "$E2E_LIB/nshost" echoes "$(e2e_nshost_name "$1")"; }
e2e_nshost_replies() { "$E2E_LIB/nshost" replies "$(e2e_nshost_name "$1")"; }

# The port of the program's update address when it is on loopback (the test builds): the
# scenario's own when it runs side by side.
e2e_update_port() {
  [ -n "$E2E_UPDATE_PORT" ] && { echo "$E2E_UPDATE_PORT"; return 0; }
  case $VANTREL_UPDATE_URL in
    http://127.0.0.1:*/*) local p=${VANTREL_UPDATE_URL#http://127.0.0.1:}; echo "${p%%/*}" ;;
    *) return 1 ;;
  esac
}

e2e_http_start() {
  local port=${1:-0}
  if [ "$port" = update ]; then
    port=$(e2e_update_port) ||
      e2e_skip "the program's update address ($VANTREL_UPDATE_URL) is not on loopback; configure with -DVANTREL_UPDATE_URL=http://127.0.0.1:<port>/vtrq.txt (scripts/test does)"
  fi
  [ "$port" != 0 ] && e2e_port_lock "$port"
  E2E_HTTP_ROUTES="$E2E_TMP/routes.json"
  E2E_HTTP_LOG="$E2E_TMP/requests.jsonl"
  rm -f "$E2E_TMP/http.port"
  "$E2E_PYTHON" "$E2E_LIB/httpserver.py" serve --routes "$E2E_HTTP_ROUTES" --log "$E2E_HTTP_LOG" \
    --port "$port" --port-file "$E2E_TMP/http.port" 9>&- 8>&- </dev/null >/dev/null \
    2>>"$E2E_TMP/http.err" &
  E2E_HTTP_PID=$!
  if ! e2e_wait_for 10 test -s "$E2E_TMP/http.port"; then
    grep -q 'already in use' "$E2E_TMP/http.err" &&
      e2e_fail "the test setup cannot run: port $port is already in use by another program ($(e2e_port_user "$port")); not a failure of Vantrel"
    e2e_fail "HTTP test server did not start: $(cat "$E2E_TMP/http.err")"
  fi
  E2E_HTTP_PORT=$(cat "$E2E_TMP/http.port")
  e2e_log "HTTP test server on 127.0.0.1:$E2E_HTTP_PORT"
}

e2e_http_route() { "$E2E_PYTHON" "$E2E_LIB/httpserver.py" route "$E2E_HTTP_ROUTES" "$@"; }
e2e_http_requests() { "$E2E_PYTHON" "$E2E_LIB/httpserver.py" requests "$E2E_HTTP_LOG" "$@"; }

# The Linux process id of the running Vantrel.exe of this prefix (empty when none). Not always
# E2E_PROGRAM_PID: wine64 hands a 32-bit program to a process of Wine's 32-bit loader.
e2e_program_process() {
  local p
  for p in $(pgrep -x Vantrel.exe); do
    grep -qz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$p/environ" 2>/dev/null && { echo "$p"; return 0; }
  done
  return 1
}

# e2e_watch_programs NAME FILE: records every process of this prefix whose name is NAME (for
# example rundll32.exe; Wine names some processes without the ".exe"), as it appears, one
# line "<pid> <command line>" in FILE. Polls every 5 ms in the background and stops when the
# scenario ends.
e2e_watch_programs() {
  : >"$2"
  "$E2E_PYTHON" - "$1" "$2" "$WINEPREFIX" $$ 9>&- 8>&- </dev/null >/dev/null 2>&1 <<'PY' &
import os, sys, time
name, out, prefix, scenario = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
names = {name, name[:-4] if name.lower().endswith(".exe") else name}
want = ("WINEPREFIX=" + prefix).encode()
seen = set()
with open(out, "a", buffering=1) as log:
    while True:
        try:
            os.kill(scenario, 0)
        except OSError:
            break
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or pid in seen:
                continue
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() not in names:
                        continue
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if want not in f.read().split(b"\0"):
                        continue
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmd = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
            except OSError:
                continue
            seen.add(pid)
            log.write(f"{pid} {cmd}\n")
        time.sleep(0.005)
PY
}

# Takes the machine-wide lock of fixed port $1 (held until the scenario ends): builds of other
# checkouts, and the run command of this one, may be configured with the same port. The lock
# lives in /tmp whatever TMPDIR says, so every run on the machine sees the same one.
e2e_port_lock() {
  [ "$1" = "$E2E_UPDATE_PORT" ] && return 0  # held since e2e_begin
  exec 8>"/tmp/vantrel-e2e-port-$1.lock"
  flock -w 600 8 || e2e_fail "the test setup cannot run: port $1 stayed locked by another run for 10 minutes"
}

# What listens on loopback port $1 (for messages), or nothing.
e2e_port_user() { ss -Hltnp "sport = :$1" 2>/dev/null | awk '{print $NF}' | head -n1; }

# Fails unless nothing listens on port $1 (call with its lock held).
e2e_port_free() {
  local user
  user=$(ss -Hltn "sport = :$1" 2>/dev/null)
  [ -z "$user" ] ||
    e2e_fail "the test setup cannot run: port $1 is already in use by another program ($(e2e_port_user "$1")); not a failure of Vantrel"
}

e2e_tray_visible() { e2e_title_visible "Wine System Tray"; }

e2e_main_id() { e2e_find_window "$E2E_MAIN_TITLE" | head -n1; }

_e2e_main_mapped() {
  local id
  id=$(e2e_main_id)
  [ -n "$id" ] && e2e_window_visible "$id"
}
_e2e_main_unmapped() { ! _e2e_main_mapped; }

# Start-up found the device: the main window was shown, then hidden once the device answered,
# and the tray icon is up. Wine can unmap a window up to 2 s after the program hid it.
e2e_wait_monitoring() {
  e2e_wait_for "$1" _e2e_main_mapped || { e2e_log "the main window was never shown"; return 1; }
  e2e_wait_for "$1" _e2e_main_unmapped || { e2e_log "the main window was not hidden"; return 1; }
  e2e_tray_visible || { e2e_log "no tray icon"; return 1; }
}

e2e_tool() {
  local tool=$VANTREL_BUILD_DIR/tests/vantrel_e2e_tool.exe
  [ -f "$tool" ] || e2e_fail "no helper program at $tool (built with the tests)"
  E2E_TOOL_OUT=$E2E_TMP/tool.out
  "$VANTREL_WINE" "$tool" "$@" 9>&- 8>&- </dev/null >"$E2E_TOOL_OUT" 2>"$E2E_TMP/tool.err"
}

e2e_expect_message() {
  local expected
  expected=$(printf '%b' "$1")
  e2e_tool text "$E2E_MESSAGE_TITLE" || e2e_fail "no message box to read"
  if ! printf '%s' "$expected" | cmp -s - "$E2E_TOOL_OUT"; then
    e2e_log "expected: $(printf '%s' "$expected" | od -c | head -n 12)"
    e2e_log "shown:    $(od -c "$E2E_TOOL_OUT" | head -n 12)"
    e2e_fail "the message box says [$(cat "$E2E_TOOL_OUT")], not [$expected]"
  fi
  e2e_log "message box text as expected"
}

# The scenario's own update port (side by side): one of 30000-31999 (below the ports the system
# hands out to servers that ask for any port, and apart from the builds' fixed ports), free and
# locked for this run through the same machine-wide lock files as e2e_port_lock (held on fd 8
# until the scenario ends). Nothing when the build's update address is not on loopback.
_e2e_private_update_port() {
  local build_port p i
  build_port=$(e2e_update_port) || return 0
  [ ${#build_port} -eq 5 ] || return 0
  p=$((30000 + RANDOM % 2000))
  for i in $(seq 2000); do
    exec 8>"/tmp/vantrel-e2e-port-$p.lock"
    if flock -n 8; then
      if [ -z "$(ss -Hltn "sport = :$p" 2>/dev/null)" ]; then
        E2E_UPDATE_PORT=$p
        e2e_log "update port $p (the program's copies ask it in place of $build_port)"
        return 0
      fi
      flock -u 8
    fi
    p=$((30000 + (p - 30000 + 1) % 2000))
  done
  exec 8>&-
  e2e_fail "the test setup cannot run: no free update port in 30000-31999"
}

# Rewrites the update address in program $1 (a copy) to the scenario's own port.
_e2e_rewrite_update_port() {
  "$E2E_PYTHON" - "$1" "$VANTREL_UPDATE_URL" "$E2E_UPDATE_PORT" <<'PY'
import re, sys
path, url, port = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
new = re.sub(rb":[0-9]+/", b":" + port + b"/", url, count=1)
with open(path, "rb") as f:
    data = f.read()
if len(new) != len(url) or data.count(url) != 1:
    sys.exit(f"the update address {url!r} is not in {path} exactly once")
with open(path, "wb") as f:
    f.write(data.replace(url, new))
PY
}

_e2e_release_run_id() {
  [ -n "$E2E_RUN_ID_OWNED" ] || return 0
  [ "$(cat "$E2E_RUN_IDS/$E2E_RUN_ID" 2>/dev/null)" = $$ ] && rm -f "$E2E_RUN_IDS/$E2E_RUN_ID"
  E2E_RUN_ID_OWNED=""
}
