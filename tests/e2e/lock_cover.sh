#!/usr/bin/env bash
# The covering window over a table of openings in one program run. The device (a namespace test
# host, period 2 s, threshold 2) stops answering and a topmost window covers the whole screen
# with "SG.jpg" stretched over it; the picture is read again at each opening:
#   truncated  its first half only: a black cover
#   red        replaced by a red picture: a red cover
#   missing    removed: a black cover
#   original   SG.jpg itself: the screen is the picture (RMSE < 0.05), the cover came at exactly
#              threshold + 1 = 3 missed echo requests, and Alt+F4 sent into it leaves it in place
# At every opening the first frames are sampled from the moment the cover's X window maps (the
# picture or black, never a window background painted before the picture), the cover is the
# uppermost window, the program runs on, and the cover goes when the device answers again (and
# is still down at the next answered tick). Writes the delays of the original opening against
# the ideal (period x threshold + one echo wait; within one period) to lock_cover-figures.txt
# (artifacts are named after the run, E2E_NAME: lock_cover under CTest).
# Period 2 s because it must be longer than the program's one-second echo wait for the echo
# requests counted between silence and cover to be the missed ticks; threshold 2 so that the
# count tells "at threshold + 1" from both neighbours and from a threshold of 1 taken as fixed.
# The count is taken at the last opening, away from the start-up of scenarios running beside
# this one: taken at the first, in that load, it once came out one short with every request
# before the silence answered by the host.
# e2e-timeout: 180
# e2e-cost: 75
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"

picture=$VANTREL_SOURCE_DIR/resources/SG.jpg
convert -size 320x240 xc:'#C81E1E' "$E2E_TMP/red.jpg" || e2e_fail "cannot make a red picture"
spine_serve_current_version
lock_program_dir lkc 2 2 "$picture"
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"

# The mean colour of screenshot $1 as "R G B", each 0 to 255.
mean_colour() {
  convert "$1" -resize 1x1\! -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}

_cover_replaced() { [ "$(lock_cover_id)" != "$cover" ]; }

rounds="truncated red missing original"
openings=0
failed=0
for round in $rounds; do
  case $round in
    original) cp "$picture" "$E2E_PROGRAM_DIR/SG.jpg" ;;
    truncated) head -c $(($(stat -c %s "$picture") / 2)) "$picture" >"$E2E_PROGRAM_DIR/SG.jpg" ;;
    red) cp "$E2E_TMP/red.jpg" "$E2E_PROGRAM_DIR/SG.jpg" ;;
    missing) rm -f "$E2E_PROGRAM_DIR/SG.jpg" ;;
  esac
  frames=$E2E_ARTIFACTS/$E2E_NAME-frames-$round.txt
  # The echo requests the host has counted when the cover maps, noted by the sampler at that
  # moment: polling the screen from here can see the cover after the next tick's request.
  at_map=$E2E_TMP/echoes-at-map-$round
  FIRST_FRAMES_AT_MAP="'$E2E_LIB/nshost' echoes '$(e2e_nshost_name "$LOCK_HOST")' >'$at_map'" \
    "$E2E_PYTHON" "$E2E_LIB/first_frames.py" "$LOCK_SCREEN_SIZE" 1.0 \
    >"$frames" 2>&1 </dev/null 9>&- 8>&- &
  sampler=$!
  if ! lock_silence_until_cover 30; then
    kill "$sampler" 2>/dev/null
    e2e_fail "no cover with the $round SG.jpg within 30 s of the device going silent"
  fi
  e2e_log "$round SG.jpg: cover up $LOCK_UP_MS ms after the device went silent, after $LOCK_MISSED missed echo requests, $LOCK_UNANSWERED unanswered before (ideal: the third missed tick 3 x 2 s after the silence began, plus its 1 s echo wait = 7000 ms)"
  if [ $round = original ]; then
    up_ms=$LOCK_UP_MS
    # The count at the map, once the sampler has noted it.
    e2e_wait_for 10 test -s "$at_map" && LOCK_MISSED=$(($(cat "$at_map") - LOCK_SILENCE_BASE))
    e2e_log "original SG.jpg: $LOCK_MISSED missed echo requests when the cover mapped"
    [ "$LOCK_MISSED" = 3 ] ||
      e2e_fail "the cover came after $LOCK_MISSED missed ticks, not threshold + 1 = 3 ($LOCK_UNANSWERED requests unanswered before the silence)"
  fi

  # The sampler ends a second after the cover mapped, once the screen has held still.
  wait "$sampler"
  rc=$?
  openings=$((openings + 1))
  e2e_log "$round SG.jpg, first frames: $(tail -n1 "$frames")"
  case $rc in
    0) ;;
    1) failed=$((failed + 1)); head -n5 "$frames" >&2 ;;
    *) e2e_fail "the sampler saw no cover with the $round SG.jpg: $(cat "$frames")" ;;
  esac

  cover=$(lock_cover_id) || e2e_fail "the cover with the $round SG.jpg went by itself"
  e2e_screenshot "${E2E_NAME}_$round"
  shot=$E2E_ARTIFACTS/${E2E_NAME}_$round.png
  lock_cover_on_top || e2e_fail "the cover with the $round SG.jpg is not the uppermost window"
  e2e_program_running || e2e_fail "the program ended with the $round SG.jpg"

  if [ $round = original ]; then
    # Alt+F4 into the cover. Without a window manager a click gives a Wine window the keyboard;
    # make sure the X focus is on the cover before the key goes out.
    xdotool mousemove $((${LOCK_SCREEN_SIZE%x*} / 2)) $((${LOCK_SCREEN_SIZE#*x} / 2)) click 1
    xdotool windowfocus --sync "$cover" 2>/dev/null
    focus=$(xdotool getwindowfocus 2>/dev/null)
    [ "$((focus))" = "$((cover))" ] || e2e_fail "the cover does not have the keyboard (focus on $focus, cover $cover)"
    xdotool key alt+F4
    key_ms=$(now_ms)
  fi

  brightest=$(lock_brightest "$shot")
  colour=$(mean_colour "$shot")
  e2e_log "$round SG.jpg: brightest value on screen $brightest, mean colour $colour"
  case $round in
    original)
      diff=$(lock_difference "$shot" "$picture")
      e2e_log "screen differs from SG.jpg stretched to $LOCK_SCREEN_SIZE by RMSE $diff"
      awk -v d="$diff" 'BEGIN { exit !(d < 0.05) }' || e2e_fail "the screen does not show SG.jpg stretched (RMSE $diff)" ;;
    red)
      read -r r g b <<<"$colour"
      [ "$r" -ge 150 ] && [ "$g" -le 80 ] && [ "$b" -le 80 ] ||
        e2e_fail "the cover after SG.jpg was replaced by a red picture is not red ($colour)" ;;
    *)
      [ "$brightest" = 0 ] || e2e_fail "the cover with a $round SG.jpg is not black" ;;
  esac

  if [ $round = original ]; then
    # Wine unmaps a full-screen window 2 s late when no window manager runs (it waits that
    # long for one to withdraw it), and a cover closed and opened again at a later tick is a
    # new X window: watch for either until 4 s after the key (the picture checks above ran in
    # that time). A cover closed by the key was seen here 2.9 s after it.
    while [ $(($(now_ms) - key_ms)) -lt 4000 ]; do
      _cover_replaced && e2e_fail "Alt+F4 closed the cover (seen $(($(now_ms) - key_ms)) ms after the key)"
      sleep 0.2
    done
    _cover_replaced && e2e_fail "Alt+F4 closed the cover (seen $(($(now_ms) - key_ms)) ms after the key)"
    e2e_screenshot "${E2E_NAME}_after_alt_f4"
    lock_cover_on_top || e2e_fail "the cover is not the uppermost window after Alt+F4"
  fi

  gone_ms=$(lock_answer_until_gone 10) || e2e_fail "the cover with the $round SG.jpg stayed 10 s after the device answered again"
  e2e_log "$round SG.jpg: cover gone $gone_ms ms after the device answered again (ideal: within one period, 2000 ms)"
  [ $round = original ] && original_gone_ms=$gone_ms
  e2e_program_running || e2e_fail "the program ended after the cover with the $round SG.jpg"
done

# The next opening's silence checks that no cover came back while the device answered; after
# the last, one more answered tick does.
_lock_echoes_seen=$(lock_echoes)
e2e_wait_for 10 _lock_ticked || e2e_fail "the program sends no echo requests"
lock_cover_down || e2e_fail "a cover came back while the device answers"
e2e_screenshot "${E2E_NAME}_gone"
e2e_program_running || e2e_fail "the program ended"
[ "$failed" = 0 ] || e2e_fail "$failed of $openings openings showed something other than the picture or black first"
printf 'cover_up_ms %s\ncover_gone_ms %s\nrmse %s\n' "$up_ms" "$original_gone_ms" "$diff" >"$E2E_ARTIFACTS/$E2E_NAME-figures.txt"
