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

# The win64 build (tests and the run command) fetches its first update page from a loopback
# server the e2e fixtures start on a port fixed when the build is configured; nothing listens
# there otherwise, so the update check fails fast and start-up goes on. The port follows from
# the build directory, so builds of other checkouts on this machine use other ports
# (38000-39999; the fixtures still take turns through a lock should two ever meet).
vantrel_update_port() {
  local sum
  sum=$(printf '%s' "$1" | cksum | cut -d' ' -f1)
  echo $((38000 + sum % 2000))
}
vantrel_update_url() { echo "http://127.0.0.1:$(vantrel_update_port "$1")/vtrq.txt"; }
VANTREL_TEST_UPDATE_PORT=$(vantrel_update_port "$(vantrel_build_dir win64)")
VANTREL_TEST_UPDATE_URL=$(vantrel_update_url "$(vantrel_build_dir win64)")

# Installs missing Debian packages and the MinGW libjpeg (both idempotent and quick when done).
vantrel_ensure_deps() {
  "$vantrel_root/scripts/install-deps" && "$vantrel_root/scripts/build-deps"
}

# Configures preset $1 into its build directory (extra cmake arguments follow).
vantrel_configure() {
  local preset=$1
  shift
  local extra=()
  [ "$preset" = win64 ] &&
    extra+=("-DVANTREL_UPDATE_URL=$(vantrel_update_url "$(vantrel_build_dir "$preset")")")
  cmake --preset "$preset" -B "$(vantrel_build_dir "$preset")" "${extra[@]}" "$@"
}

# Builds preset $1 (extra arguments, e.g. --target Vantrel, follow).
vantrel_build() {
  cmake --build "$(vantrel_build_dir "$1")" -j "$(nproc)" "${@:2}"
}
