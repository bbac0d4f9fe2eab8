#!/usr/bin/env bash
# From the first frame it is seen, the cover shows the picture (or black): never a window
# background painted before the picture. Three openings, each watched from the moment its X
# window maps by sampling rows of the screen as fast as the X server gives them.
# e2e-timeout: 240
# e2e-cost: 43
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"

picture=$VANTREL_SOURCE_DIR/resources/SG.jpg
spine_serve_current_version
lock_program_dir lkf 1 2 "$picture"
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"
sleep 1.5

failed=0
for opening in 1 2 3; do
  "$E2E_PYTHON" "$E2E_LIB/first_frames.py" "$LOCK_SCREEN_SIZE" 1.0 \
    >"$E2E_TMP/frames-$opening.txt" 2>&1 </dev/null 9>&- 8>&- &
  sampler=$!
  lock_silence_until_cover 20 >/dev/null || e2e_fail "no cover at opening $opening"
  wait "$sampler"
  rc=$?
  e2e_log "opening $opening: $(tail -n1 "$E2E_TMP/frames-$opening.txt")"
  cp "$E2E_TMP/frames-$opening.txt" "$E2E_ARTIFACTS/lock_first_frame-$opening.txt"
  case $rc in
    0) ;;
    1) failed=$((failed + 1)); head -n5 "$E2E_TMP/frames-$opening.txt" >&2 ;;
    *) e2e_fail "the sampler saw no cover at opening $opening: $(cat "$E2E_TMP/frames-$opening.txt")" ;;
  esac
  lock_answer_until_gone 10 >/dev/null || e2e_fail "the cover stayed after opening $opening"
  sleep 1.5
done
[ "$failed" = 0 ] || e2e_fail "$failed of 3 openings showed something other than the picture or black first"
e2e_program_running || e2e_fail "the program ended"
