#!/usr/bin/env bash
# The desk check's echo and folder lines on hosts and a folder only root can make: a namespace
# test host that answers, one that is silent, a multicast group its member answers from its own
# address, and a program folder mounted read-only. The Windows test program's
# VantrelCheckOnTheDesk tests run the built VantrelCheck.exe against them and compare its report
# with the lines the report's own functions give for what the probe makes of each echo.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin

tests=$VANTREL_BUILD_DIR/tests/vantrel_win_tests.exe
check=$VANTREL_BUILD_DIR/VantrelCheck.exe
[ -f "$tests" ] && [ -f "$check" ] || e2e_fail "no $tests or $check (built with the tests)"

e2e_nshost_create chkans
answering=$E2E_NSHOST_ADDR
group=$("$E2E_LIB/nshost" group "$(e2e_nshost_name chkans)") ||
  e2e_fail "the test host cannot join a group"
e2e_nshost_create chksil
silent=$E2E_NSHOST_ADDR
e2e_nshost_silent chksil

readonly_dir=$E2E_TMP/readonly
mkdir -p "$readonly_dir"
cp "$check" "$readonly_dir/" && printf '127.0.0.1' >"$readonly_dir/ip.ini"
# Root writes through permission bits: only a read-only mount refuses the write.
mount --bind "$readonly_dir" "$readonly_dir" && mount -o remount,ro,bind "$readonly_dir" ||
  e2e_fail "cannot mount $readonly_dir read-only"
trap 'rc=$?; umount "$readonly_dir" 2>/dev/null || umount -l "$readonly_dir"; (exit $rc); e2e_cleanup' EXIT
touch "$readonly_dir/probe" 2>/dev/null && e2e_fail "$readonly_dir is still writable"

e2e_log "answering $answering, silent $silent, group $group; read-only folder $readonly_dir"
VANTREL_CHECK_ANSWERING=$answering VANTREL_CHECK_SILENT=$silent VANTREL_CHECK_GROUP=$group \
VANTREL_CHECK_READ_ONLY="Z:${readonly_dir//\//\\}" \
  "$VANTREL_WINE" "$tests" --gtest_filter='VantrelCheckOnTheDesk.*' 9>&- 8>&- </dev/null \
  >"$E2E_TMP/tests.log" 2>&1
rc=$?
grep -E '^\[ +(OK|FAILED|SKIPPED) ' "$E2E_TMP/tests.log" >&2
if [ $rc -ne 0 ] || grep -q '^\[  SKIPPED \]' "$E2E_TMP/tests.log"; then
  cat "$E2E_TMP/tests.log" >&2
  e2e_fail "the check's report does not say what the probe makes of these hosts (exit code $rc)"
fi
e2e_log "the report's echo and folder lines as expected"
