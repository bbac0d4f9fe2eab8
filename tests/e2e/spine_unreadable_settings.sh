#!/usr/bin/env bash
# Settings files that exist but cannot be read at start-up are left as they are, not written
# back empty: "zq.ini" held open by another program with a sharing mode that refuses reading,
# and "cs.ini" larger than any settings file the program reads (64 MiB and one byte, sparse).
# No address is saved, so start-up reads the settings and shows the setup prompt.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

spine_serve_current_version
e2e_program_dir
dir=$E2E_PROGRAM_DIR
printf '3' >"$dir/zq.ini"
printf '7' >"$dir/cs.ini"
truncate -s $((64 * 1024 * 1024 + 1)) "$dir/cs.ini"
sums=$(cd "$dir" && sha256sum zq.ini cs.ini)

# The holder runs inside the same Wine session; it prints "held" once the file is open. Its
# handle turns away the program's write as well as its read (the program writes with exclusive
# sharing, which any holder with data access refuses), so it is "cs.ini", readable to nobody,
# that shows a file written back empty.
tool=$VANTREL_BUILD_DIR/tests/vantrel_e2e_tool.exe
"$VANTREL_WINE" "$tool" hold "Z:${dir//\//\\}\\zq.ini" 120 9>&- 8>&- </dev/null \
  >"$E2E_TMP/hold.out" 2>&1 &
holder=$!
held() { grep -q held "$E2E_TMP/hold.out"; }
e2e_wait_for 30 held || e2e_fail "zq.ini could not be held open: $(cat "$E2E_TMP/hold.out")"
e2e_log "zq.ini held open without read sharing"

e2e_start_program
# The settings are read, and an empty box would be written back, before the prompt shows.
e2e_wait_window 60 "$E2E_MESSAGE_TITLE" >/dev/null || e2e_fail "no setup prompt"
kill -0 "$holder" 2>/dev/null || e2e_fail "the holder ended before the program had read the settings"
[ "$(cd "$dir" && sha256sum zq.ini cs.ini)" = "$sums" ] ||
  e2e_fail "a settings file that could not be read was changed: $(ls -l "$dir")"
e2e_program_running || e2e_fail "the program ended"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
e2e_log "settings files that could not be read were left as they were"
