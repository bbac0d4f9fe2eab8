#!/usr/bin/env bash
# The release package holds Vantrel.exe and the desk check VantrelCheck.exe beside it, and signs
# both when given a certificate and key, and says so when it does not. Makes a throw-away certificate authority and code-signing certificate for the run,
# packages the build twice with CPack (unsigned, then signed) and checks:
# - unsigned: the packaging output and README.txt say so, and the program has no signature;
# - signed: osslsigncode verifies the packaged program against the throw-away CA, README.txt
#   names the signer; a copy with one byte of code changed, and the same program checked against
#   another CA, both fail verification.
# No timestamp server is used: the test makes no network connection.
#
#   signing_test.sh <build dir>      (the build's Vantrel.exe must be built)
set -u
build=$(cd "${1:?usage: signing_test.sh <build dir>}" && pwd) || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack openssl osslsigncode unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- A throw-away CA and a code-signing certificate issued by it -------------------------
make_ca() {  # make_ca NAME: $work/NAME.key, $work/NAME.pem
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1 Test CA" \
    -keyout "$work/$1.key" -out "$work/$1.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    2>/dev/null || fail "cannot make the test CA $1"
}
make_ca vantrel
make_ca other
openssl req -newkey rsa:2048 -nodes -subj "/CN=Vantrel Test Signer/O=Vantrel" \
  -keyout "$work/signer.key" -out "$work/signer.csr" 2>/dev/null || fail "cannot make a request"
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature \
  extendedKeyUsage=codeSigning >"$work/signer.ext"
openssl x509 -req -in "$work/signer.csr" -CA "$work/vantrel.pem" -CAkey "$work/vantrel.key" \
  -CAcreateserial -days 2 -extfile "$work/signer.ext" -out "$work/signer.pem" 2>/dev/null ||
  fail "cannot issue the signing certificate"
# The certificate file carries the chain, as a bought one would.
cat "$work/signer.pem" "$work/vantrel.pem" >"$work/chain.pem"

# package NAME [VAR=VALUE...]: the package built with those variables, unpacked in $work/NAME;
# CPack's output in $work/NAME.log.
package() {
  local name=$1
  shift
  (cd "$work" && env -u VANTREL_SIGN_CERT -u VANTREL_SIGN_KEY -u VANTREL_SIGN_KEY_PASSWORD_FILE \
     -u VANTREL_SIGN_TIMESTAMP_URL "$@" cpack --config "$build/CPackConfig.cmake" \
     -B "$work/$name-out") >"$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "cpack failed ($name)"; }
  local zip
  zip=$(ls "$work/$name-out"/Vantrel-*.zip) || fail "no zip ($name)"
  mkdir "$work/$name" && unzip -q "$zip" -d "$work/$name" || fail "cannot unpack $zip"
  [ -f "$work/$name/Vantrel.exe" ] || fail "no Vantrel.exe in $zip"
  [ -f "$work/$name/VantrelCheck.exe" ] || fail "no VantrelCheck.exe beside Vantrel.exe in $zip"
}
verify() { osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1; }

# --- Unsigned -------------------------------------------------------------------------------
package unsigned
grep -q 'UNSIGNED: Vantrel.exe in this package is NOT signed' "$work/unsigned.log" ||
  { cat "$work/unsigned.log"; fail "the unsigned packaging does not say it is unsigned"; }
grep -q 'NOT signed' "$work/unsigned/README.txt" || fail "README.txt does not say the program is unsigned"
grep -q '没有数字签名' "$work/unsigned/README.txt" || fail "README.txt does not say it in Chinese"
verify "$work/unsigned/Vantrel.exe" "$work/vantrel.pem" && fail "the unsigned program verified"
verify "$work/unsigned/VantrelCheck.exe" "$work/vantrel.pem" && fail "the unsigned check verified"
echo "unsigned package: $(grep -o 'UNSIGNED:.*' "$work/unsigned.log")"

# --- Signed ---------------------------------------------------------------------------------
package signed VANTREL_SIGN_CERT="$work/chain.pem" VANTREL_SIGN_KEY="$work/signer.key"
grep -q 'SIGNED: Vantrel.exe is signed by .*Vantrel Test Signer' "$work/signed.log" ||
  { cat "$work/signed.log"; fail "the signed packaging does not name the signer"; }
grep -q 'is signed (Authenticode) by: .*Vantrel Test Signer' "$work/signed/README.txt" ||
  fail "README.txt does not name the signer"
if ! verify "$work/signed/Vantrel.exe" "$work/vantrel.pem"; then
  cat "$work/verify.log"
  fail "the signed program does not verify against the test CA"
fi
echo "osslsigncode verify -CAfile <test CA> -in Vantrel.exe (from the signed package):"
sed 's/^/  /' "$work/verify.log"
# SHA-1 signatures still verify here, but Windows no longer trusts them: both the file's digest
# and the signer's must be SHA-256.
all_sha256() {
  local digests others
  digests=$(grep -ic 'Message digest algorithm *: *SHA256' "$work/verify.log")
  others=$(grep -i 'Message digest algorithm' "$work/verify.log" | grep -vic 'SHA256')
  [ "$digests" -ge 2 ] && [ "$others" -eq 0 ]
}
all_sha256 || fail "the signature's digests are not all SHA-256"
verify "$work/signed/VantrelCheck.exe" "$work/vantrel.pem" ||
  { cat "$work/verify.log"; fail "the signed package's VantrelCheck.exe does not verify"; }
all_sha256 || fail "VantrelCheck.exe's signature's digests are not all SHA-256"
cmp -s "$work/signed/SG.jpg" "$work/unsigned/SG.jpg" || fail "the picture differs between the packages"

# Another CA did not issue the certificate.
verify "$work/signed/Vantrel.exe" "$work/other.pem" && fail "the program verified against an unrelated CA"
echo "against an unrelated CA: $(grep -m1 -i 'fail' "$work/verify.log")"

# One byte of the program's code changed after signing.
cp "$work/signed/Vantrel.exe" "$work/tampered.exe"
offset=$((0x1000 + 123))
byte=$(od -An -tu1 -j "$offset" -N1 "$work/tampered.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
  dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc status=none
cmp -s "$work/tampered.exe" "$work/signed/Vantrel.exe" && fail "the copy was not changed"
if verify "$work/tampered.exe" "$work/vantrel.pem"; then
  cat "$work/verify.log"
  fail "a tampered copy verified"
fi
echo "tampered copy (byte at $offset changed): $(grep -m1 -i -E 'mismatch|fail' "$work/verify.log")"
echo "PASS: signed package verifies, unsigned package says so, tampered copy and unrelated CA fail"
