# shellcheck shell=bash
# Sourced by scripts/test and scripts/run: settings both share.

vantrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)


# Build directory of a preset. VANTREL_BUILD_PREFIX="build/me-" gives build/me-<preset>
# (parallel work in one tree); the default is the preset's own build/<preset>.
vantrel_build_dir() {
  if [ -n "${VANTREL_BUILD_PREFIX:-}" ]; then
    echo "$vantrel_root/${VANTREL_BUILD_PREFIX}$1"
  else
    echo "$vantrel_root/build/$1"
  fi
}

# The test builds (win32-test, the i686 release configuration that the e2e scenarios and the
# run command use, and win64) fetch their first update page from a loopback server the e2e
# fixtures start on a port fixed when the build is configured; nothing listens
# there otherwise, so the update check fails fast and start-up goes on. The port follows from
# the build directory, so builds of other checkouts on this machine use other ports
# (38000-39999; the fixtures still take turns through a lock should two ever meet).
vantrel_update_port() {
  local sum
  sum=$(printf '%s' "$1" | cksum | cut -d' ' -f1)
  echo $((38000 + sum % 2000))
}
vantrel_update_url() { echo "http://127.0.0.1:$(vantrel_update_port "$1")/vtrq.txt"; }
# The update address of the program build the scripts start (vantrel_choose_program sets it
# again for the build it chooses).
VANTREL_TEST_UPDATE_PORT=$(vantrel_update_port "$(vantrel_build_dir win32-test)")
VANTREL_TEST_UPDATE_URL=$(vantrel_update_url "$(vantrel_build_dir win32-test)")

# Installs missing Debian packages and the MinGW libjpeg (both idempotent and quick when done).
vantrel_ensure_deps() {
  "$vantrel_root/scripts/install-deps" && "$vantrel_root/scripts/build-deps"
}

# Configures preset $1 into its build directory (extra cmake arguments follow).
vantrel_configure() {
  local preset=$1
  shift
  local extra=()
  case $preset in
    win64 | win32-test)
      extra+=("-DVANTREL_UPDATE_URL=$(vantrel_update_url "$(vantrel_build_dir "$preset")")") ;;
  esac
  cmake --preset "$preset" -B "$(vantrel_build_dir "$preset")" "${extra[@]}" "$@"
}

# Builds preset $1 (extra arguments, e.g. --target Vantrel, follow).
vantrel_build() {
  cmake --build "$(vantrel_build_dir "$1")" -j "$(nproc)" "${@:2}"
}

# Chooses the build whose Vantrel.exe the run command, the demonstration and the measurements
# start: win32-test (the i686 release configuration, the program users get) where this machine
# runs 32-bit programs, else win64 (x86_64), saying why on stderr. Sets VANTREL_PROGRAM_PRESET,
# VANTREL_PROGRAM_ARCH and that build's VANTREL_TEST_UPDATE_PORT and _URL. Needs the dependencies installed (the check compiles a tiny program).
vantrel_choose_program() {
  local out
  out=$(mktemp)
  # Output into a file, not $(...): Wine's helper processes may hold a pipe open.
  if "$vantrel_root/tests/harness/check-i386" "$(vantrel_build_dir win32-test)" >"$out" 2>&1 </dev/null; then
    VANTREL_PROGRAM_PRESET=win32-test VANTREL_PROGRAM_ARCH=i686
  else
    echo "$(tail -n 1 "$out"); using the x86_64 build (win64) in its place" >&2
    VANTREL_PROGRAM_PRESET=win64 VANTREL_PROGRAM_ARCH=x86_64
  fi
  rm -f "$out"
  VANTREL_TEST_UPDATE_PORT=$(vantrel_update_port "$(vantrel_build_dir "$VANTREL_PROGRAM_PRESET")")
  VANTREL_TEST_UPDATE_URL=$(vantrel_update_url "$(vantrel_build_dir "$VANTREL_PROGRAM_PRESET")")
}
