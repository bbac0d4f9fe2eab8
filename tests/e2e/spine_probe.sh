#!/usr/bin/env bash
# The Win32 echo against a namespace test host: answered with success while the host answers,
# no successful reply once it is silent or its link is down, and a reply with an error status
# (host unreachable) for an address the host refuses to pass on, which the probe counts as no
# answer, and a successful reply from the host's own address to an echo sent to a multicast group
# it has joined, which the probe counts as no answer either. Runs the Windows test program's SendEcho.DISABLED_NamespaceTestHost case with the
# host's address.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin

tests_exe=$VANTREL_BUILD_DIR/tests/vantrel_win_tests.exe
[ -f "$tests_exe" ] || e2e_fail "no Windows test program at $tests_exe"

e2e_nshost_create spprobe
addr=$E2E_NSHOST_ADDR

echo_case() {
  VANTREL_TEST_HOST=${2:-$addr} VANTREL_TEST_HOST_EXPECT=$1 \
    "$VANTREL_WINE" "$tests_exe" --gtest_filter=SendEcho.DISABLED_NamespaceTestHost \
    --gtest_also_run_disabled_tests 9>&- >"$E2E_TMP/echo-$1.log" 2>&1
  local rc=$?
  grep -q '\[  PASSED  \] 1 test' "$E2E_TMP/echo-$1.log" || rc=1
  [ $rc -eq 0 ] || { cat "$E2E_TMP/echo-$1.log" >&2; return 1; }
}

echo_case answer || e2e_fail "the answering host was not answered with success"
refused=$("$E2E_LIB/nshost" refuse "$(e2e_nshost_name spprobe)") ||
  e2e_fail "the test host cannot refuse an address"
echo_case refuse "$refused" ||
  e2e_fail "the host unreachable reply from $refused was not a reply with an error status taken as no answer"
grep -a '^echo to' "$E2E_TMP/echo-refuse.log" >&2
group=$("$E2E_LIB/nshost" group "$(e2e_nshost_name spprobe)") ||
  e2e_fail "the test host cannot join a group"
echo_case other "$group" ||
  e2e_fail "the reply to the group $group, sent from the host's own address, was taken for the device"
grep -a '^echo to' "$E2E_TMP/echo-other.log" >&2
e2e_nshost_silent spprobe
echo_case silent || e2e_fail "the silent host still counts as answering"
e2e_nshost_answer spprobe
echo_case answer || e2e_fail "the host was not answered again"
e2e_nshost_down spprobe
echo_case silent || e2e_fail "the host with its link down still counts as answering"
e2e_log "echo to $addr: answered, refused, group answered from the host, silent, answered, down"
