#!/usr/bin/env bash
# Runs the Windows TLS tests (TlsOverWinInet.*) against loopback HTTPS servers: makes a test CA
# and three server certificates for this run only (one from the CA for 127.0.0.1 and localhost,
# one from the CA for another name, one self-signed), starts tls_server.py with them and runs
# the test program under Wine. The CA goes into the trusted roots (the current user's Root store)
# of a prefix of the run's own, made from the build's and removed at the end, so runs beside it
# never see it. No key leaves the run's temporary directory.
#
#   run.sh <vantrel_win_tests.exe>
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v openssl >/dev/null || { echo "run.sh: openssl is missing" >&2; exit 1; }

work=$(mktemp -d)
server_pids=()
. "$here/../../harness/wine-env.sh"
cleanup() {
  local pid
  set +e
  for pid in "${server_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  vantrel_prefix_private_drop
  rm -rf "$work"
}
trap cleanup EXIT
build_dir=$(vantrel_build_dir_of "$exe")
vantrel_wine_env "$build_dir"
vantrel_prefix_private "$build_dir" win_tls || { echo "run.sh: no Wine prefix for the run" >&2; exit 1; }
export VANTREL_WINEPREFIX=$WINEPREFIX
unset VANTREL_PRIVATE_PREFIX

cd "$work"
quiet() { "$@" >/dev/null 2>&1 || { echo "run.sh: failed: $*" >&2; exit 1; }; }
start_servers() {
  rm -f ports
  python3 "$here/tls_server.py" ports "$@" &
  server_pids+=($!)
  for _ in $(seq 100); do [ -f ports ] && break; sleep 0.1; done
  [ -f ports ] || { echo "run.sh: the test servers did not start" >&2; exit 1; }
  cat ports >>all-ports
}

# The CA, with an (empty) revocation list served over plain HTTP: WinINet checks revocation,
# and a certificate whose revocation cannot be checked fails like an untrusted one.
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vantrel test CA $$" \
  -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl x509 -in ca.pem -outform DER -out ca.der
mkdir crl
: >index.txt
echo 1000 >crlnumber
printf '[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\ncrlnumber = crlnumber\ndefault_md = sha256\ndefault_crl_days = 2\n' >ca.cnf
quiet openssl ca -config ca.cnf -gencrl -keyfile ca.key -cert ca.pem -out ca.crl.pem
quiet openssl crl -in ca.crl.pem -outform DER -out crl/ca.crl
start_servers "crl:files:$work/crl"
crl_url="http://127.0.0.1:$(awk '$1 == "crl" { print $2 }' all-ports)/ca.crl"

# A server certificate from the CA for the names in $2.
issue() {
  quiet openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$1.key" -out "$1.csr"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\ncrlDistributionPoints=URI:%s\n' \
    "$2" "$crl_url" >"$1.ext"
  quiet openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile "$1.ext" -out "$1.pem"
}
issue good "IP:127.0.0.1,DNS:localhost"
issue other "DNS:other.test"
quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
  -keyout self.key -out self.pem -addext "subjectAltName=IP:127.0.0.1,DNS:localhost"

start_servers good:good.pem:good.key other:other.pem:other.key self:self.pem:self.key

port() { awk -v n="$1" '$1 == n { print $2 }' all-ports; }
export VANTREL_TLS_CA="Z:${work//\//\\}\\ca.der"
export VANTREL_TLS_GOOD_PORT=$(port good) VANTREL_TLS_OTHER_PORT=$(port other)
export VANTREL_TLS_SELF_PORT=$(port self)
export WINEDEBUG=${WINEDEBUG:--all}
wine_run() { "$here/../../harness/wine-run" "$exe" --gtest_also_run_disabled_tests "$@"; }
wine_run --gtest_filter=TlsTestCa.DISABLED_Install >install.log 2>&1 ||
  { cat install.log; exit 1; }
set +e
wine_run --gtest_filter='TlsOverWinInet.*'
rc=$?
wine_run --gtest_filter=TlsTestCa.DISABLED_Remove >remove.log 2>&1 || { cat remove.log; rc=1; }
exit $rc
