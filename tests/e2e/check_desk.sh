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

# The program directory with the check, made read-only (a read-only bind mount: root writes
# through permission bits).
e2e_program_dir "$check"
e2e_program_dir_read_only
readonly_dir=$E2E_PROGRAM_DIR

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
