# shellcheck shell=bash
# Shared by wine-run, scripts/run and the e2e fixtures (sourced, not run): the Wine
# environment of a build directory, its prefix and private virtual displays.

VANTREL_WINE=${VANTREL_WINE:-/usr/lib/wine/wine64}
VANTREL_WINESERVER=${VANTREL_WINESERVER:-/usr/lib/wine/wineserver}

# The build directory a program belongs to: $VANTREL_BUILD_DIR, else the nearest directory
# above the program holding CMakeCache.txt, else the program's own directory.
vantrel_build_dir_of() {
  local d
  if [ -n "${VANTREL_BUILD_DIR:-}" ]; then
    mkdir -p "$VANTREL_BUILD_DIR" && (cd "$VANTREL_BUILD_DIR" && pwd)
    return
  fi
  d=$(cd "$(dirname "$1")" && pwd)
  while [ "$d" != / ]; do
    if [ -f "$d/CMakeCache.txt" ]; then echo "$d"; return; fi
    d=$(dirname "$d")
  done
  cd "$(dirname "$1")" && pwd
}

# Exports the Wine environment for build directory $1: the prefix <build dir>/wineprefix, or
# $VANTREL_WINEPREFIX when set (scripts/run keeps its own, so it never waits for tests).
vantrel_wine_env() {
  export WINEPREFIX="${VANTREL_WINEPREFIX:-$1/wineprefix}"
  export WINEDEBUG=-all
  # No Mono or Gecko install prompts; no menu entries written into the user's home.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEARCH=win64
  VANTREL_WINE_LOCK="$WINEPREFIX.lock"
}

# Creates the prefix once (the caller holds the build's lock): wineboot, then the CJK font
# mapping (Wine's UI fonts replaced by WenQuanYi Micro Hei, or Chinese shows as boxes) and no
# crash dialog (it would wait for a click under a test).
vantrel_prefix_ensure() {
  if [ -f "$WINEPREFIX/.vantrel-ready" ]; then
    # A prefix made before Wine's 32-bit loader was installed has no 32-bit system DLLs and
    # never gets them: with the loader now present, make it again instead of reusing it.
    if ! vantrel_wine32_installed || [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      return 0
    fi
    echo "wine: $WINEPREFIX was made without 32-bit support; making it again" >&2
  fi
  local log="$WINEPREFIX.log" reg face
  rm -rf "$WINEPREFIX"
  if ! DISPLAY='' "$VANTREL_WINE" wineboot --init 9>&- >"$log" 2>&1; then
    echo "wine: creating the prefix $WINEPREFIX failed (see $log)" >&2
    return 1
  fi
  reg="$WINEPREFIX/vantrel-fonts.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" SimSun NSimSun \
                SimHei "Microsoft YaHei" 宋体 新宋体 黑体 微软雅黑; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
    done
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n'
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  if ! DISPLAY='' "$VANTREL_WINE" regedit /S "$reg" 9>&- >>"$log" 2>&1; then
    echo "wine: writing the font mapping into $WINEPREFIX failed (see $log)" >&2
    return 1
  fi
  # Let the wineserver write the registry to disk and exit before the prefix counts as ready.
  "$VANTREL_WINESERVER" -w 9>&- >/dev/null 2>&1 || true
  if vantrel_wine32_installed && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "wine: $WINEPREFIX has no 32-bit system DLLs although wine32 is installed (see $log)" >&2
    return 1
  fi
  touch "$WINEPREFIX/.vantrel-ready"
}

# True when Wine's 32-bit loader (Debian's wine32:i386) is installed beside wine64.
# VANTREL_WINE32_LOADER names another loader (a missing one lets the fallback be tried).
vantrel_wine32_installed() {
  [ -x "${VANTREL_WINE32_LOADER:-/usr/lib/wine/wine}" ] && [ -d /usr/lib/i386-linux-gnu/wine ]
}

# Stops every Wine process of the current prefix and waits for its wineserver to exit.
vantrel_wineserver_kill() {
  "$VANTREL_WINESERVER" -k 9>&- >/dev/null 2>&1 || true
  "$VANTREL_WINESERVER" -w 9>&- >/dev/null 2>&1 || true
  return 0
}

# Starts X server command "$2..." (which gets -displayfd 3) in the background on a free display
# number: stores its pid in the variable named $1 and exports DISPLAY. Fails when it does not
# come up.
vantrel_x_server_start() {
  local pid_var=$1 f n="" pid
  shift
  f=$(mktemp)
  "$@" -displayfd 3 3>"$f" 9>&- 8>&- </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    n=$(head -n1 "$f" 2>/dev/null)
    # The number is complete once its line is.
    case $n in *[!0-9]* | "") ;; *) [ "$(wc -l <"$f")" -ge 1 ] && break ;; esac
    if ! kill -0 "$pid" 2>/dev/null; then n=""; break; fi
    sleep 0.05
  done
  rm -f "$f"
  if [ -z "$n" ]; then
    kill "$pid" 2>/dev/null || true
    printf -v "$pid_var" '%s' ""
    return 1
  fi
  printf -v "$pid_var" '%s' "$pid"
  export DISPLAY=":$n"
}

# Stops the X server whose pid is in the variable named $1.
vantrel_x_server_stop() {
  local pid=${!1:-}
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    printf -v "$1" '%s' ""
  fi
  return 0
}

# Starts an Xvfb on a free display number. Sets VANTREL_XVFB_PID and exports DISPLAY.
# $1: screen geometry, default 1280x1024x24.
vantrel_xvfb_start() {
  vantrel_x_server_start VANTREL_XVFB_PID Xvfb -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset
}

vantrel_xvfb_stop() { vantrel_x_server_stop VANTREL_XVFB_PID; }

# Prints the architecture of a Windows program: i686, x86_64 or unknown (from its PE header).
vantrel_exe_arch() {
  /usr/bin/python3 - "$1" <<'PY' 2>/dev/null || echo unknown
import struct, sys
with open(sys.argv[1], "rb") as f:
    data = f.read(4096)
pe = struct.unpack_from("<I", data, 0x3C)[0]
machine = struct.unpack_from("<H", data, pe + 4)[0] if data[pe:pe + 4] == b"PE\0\0" else 0
print({0x14C: "i686", 0x8664: "x86_64"}.get(machine, "unknown"))
PY
}

# Makes the current prefix take its monitors from Xinerama instead of XRandR (the caller holds
# the prefix's lock): with Xephyr's two Xinerama screens Wine then sees two monitors.
vantrel_prefix_xinerama() {
  [ -f "$WINEPREFIX/.vantrel-xinerama" ] && return 0
  DISPLAY='' "$VANTREL_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ \
    /d N /f 9>&- >>"$WINEPREFIX.log" 2>&1 || return 1
  "$VANTREL_WINESERVER" -w 9>&- >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.vantrel-xinerama"
}

# Makes the current prefix run every program inside one Wine virtual desktop of $1 (the caller
# holds the prefix's lock). Unlike the bare X display, such a desktop lets programs change the
# resolution (ChangeDisplaySettings), which is how tests make a display change under Wine.
vantrel_prefix_virtual_desktop() {
  [ -f "$WINEPREFIX/.vantrel-virtual-desktop" ] && return 0
  DISPLAY='' "$VANTREL_WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ \
    /d "$1" /f 9>&- >>"$WINEPREFIX.log" 2>&1 || return 1
  DISPLAY='' "$VANTREL_WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ \
    /d Default /f 9>&- >>"$WINEPREFIX.log" 2>&1 || return 1
  "$VANTREL_WINESERVER" -w 9>&- >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.vantrel-virtual-desktop"
}

# Starts Xephyr inside the current DISPLAY with two screens side by side joined by Xinerama
# (geometries in $1, default "1024x768 800x600"), on a free display number. Sets
# VANTREL_XEPHYR_PID and exports DISPLAY as the Xephyr display.
vantrel_xephyr_start() {
  local m screens=()
  for m in ${1:-1024x768 800x600}; do screens+=(-screen "$m"); done
  vantrel_x_server_start VANTREL_XEPHYR_PID Xephyr -br "${screens[@]}" +xinerama -nolisten tcp \
    -noreset
}

vantrel_xephyr_stop() { vantrel_x_server_stop VANTREL_XEPHYR_PID; }

# Private prefixes, for runs that go side by side (each e2e scenario, each part of the Windows
# test program): a prefix of the run's own, made from the build's prefix <build dir>/wineprefix
# (the template, made once by wineboot) and removed when the run ends. Its wineserver and Wine
# processes belong to that run alone, so stopping them (vantrel_wineserver_kill) ends no other
# run, and what a run writes into its registry or C: drive stays its own. Where the machine
# allows it (root) the prefix is an overlay on the template: nothing is copied and a write
# lands in the run's own layer; elsewhere it is a copy (about 1.3 GB, a few seconds).
#
#   vantrel_prefix_private BUILD_DIR NAME [BASENAME]
#       makes the template if needed (under its lock), then exports WINEPREFIX as
#       <build dir>/wineprefix-runs/NAME.<pid>/BASENAME (default "wineprefix"; the basename
#       lets a run keep the name of a kind of prefix, e.g. wineprefix-xinerama)
#   vantrel_prefix_private_drop
#       stops the private prefix's Wine processes and removes it
VANTREL_PRIVATE_RUN=""
vantrel_prefix_private() {
  local build=$1 name=$2 base=${3:-wineprefix} template lock rc d owner
  template=$build/wineprefix
  WINEPREFIX=$template
  # Under the template's lock: making the template, sweeping, and claiming this run's
  # directory (a sweep must never see a directory before its owner is written).
  exec {lock}>"$template.lock"
  flock "$lock"
  if ! vantrel_prefix_ensure; then
    exec {lock}>&-
    return 1
  fi
  # Runs that ended without their clean-up (killed outright) leave their prefix behind.
  for d in "$build"/wineprefix-runs/*/; do
    [ -d "$d" ] || continue
    owner=$(cat "$d/owner" 2>/dev/null)
    [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null && continue
    _vantrel_prefix_remove "${d%/}"
  done
  VANTREL_PRIVATE_RUN=$build/wineprefix-runs/$name.$$
  _vantrel_prefix_remove "$VANTREL_PRIVATE_RUN"
  mkdir -p "$VANTREL_PRIVATE_RUN/upper" "$VANTREL_PRIVATE_RUN/work" "$VANTREL_PRIVATE_RUN/$base" &&
    echo $$ >"$VANTREL_PRIVATE_RUN/owner"
  rc=$?
  exec {lock}>&-
  [ $rc -eq 0 ] || return 1
  export WINEPREFIX=$VANTREL_PRIVATE_RUN/$base
  VANTREL_WINE_LOCK="$WINEPREFIX.lock"
  mount -t overlay overlay -o "lowerdir=$template,upperdir=$VANTREL_PRIVATE_RUN/upper,workdir=$VANTREL_PRIVATE_RUN/work" \
    "$WINEPREFIX" 2>/dev/null && return 0
  cp -a "$template/." "$WINEPREFIX/" || { echo "wine: cannot copy $template" >&2; return 1; }
}

vantrel_prefix_private_drop() {
  [ -n "$VANTREL_PRIVATE_RUN" ] || return 0
  _vantrel_prefix_remove "$VANTREL_PRIVATE_RUN"
  VANTREL_PRIVATE_RUN=""
}

# Removes private run directory $1: its prefix's wineserver, the overlay, the files.
_vantrel_prefix_remove() {
  local p
  [ -d "$1" ] || return 0
  for p in "$1"/*/; do
    p=${p%/}
    case ${p##*/} in upper | work) continue ;; esac
    [ -f "$p/system.reg" ] && WINEPREFIX=$p "$VANTREL_WINESERVER" -k 9>&- >/dev/null 2>&1
    [ -f "$p/system.reg" ] && WINEPREFIX=$p "$VANTREL_WINESERVER" -w 9>&- >/dev/null 2>&1
    if mountpoint -q "$p"; then umount "$p" 2>/dev/null || umount -l "$p" 2>/dev/null; fi
    mountpoint -q "$p" && { echo "wine: cannot unmount $p" >&2; return 1; }
  done
  rm -rf "$1"
}
