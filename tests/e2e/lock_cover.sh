#!/usr/bin/env bash
# The device (a namespace test host, period 2 s, threshold 2) stops answering: at the third
# missed tick (the host counts exactly three echo requests) a topmost window covers the whole
# screen with "SG.jpg" stretched over it. Alt+F4, sent to the cover once it has the keyboard,
# leaves it in place. The device answers again and the cover goes at the next tick. Prints the
# delays against the ideal period x threshold + one echo wait, and one period.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"

picture=$VANTREL_SOURCE_DIR/resources/SG.jpg
spine_serve_current_version
lock_program_dir lkc 2 2 "$picture"
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"
sleep 1.5
lock_cover_down || e2e_fail "a cover is up while the device answers"

lock_silence_until_cover 30 || e2e_fail "no cover within 30 s of the device going silent"
up_ms=$LOCK_UP_MS
e2e_log "cover up $up_ms ms after the device went silent, after $LOCK_MISSED missed echo requests (ideal 2 s x 2 + 1 s echo wait = 5000 ms)"
[ "$LOCK_MISSED" = 3 ] || e2e_fail "the cover came after $LOCK_MISSED missed ticks, not threshold + 1 = 3"
sleep 1
cover=$(lock_cover_id) || e2e_fail "the cover went by itself"
e2e_screenshot lock_cover
diff=$(lock_difference "$E2E_ARTIFACTS/lock_cover.png" "$picture")
e2e_log "screen differs from SG.jpg stretched to $LOCK_SCREEN_SIZE by RMSE $diff"
awk -v d="$diff" 'BEGIN { exit !(d < 0.05) }' || e2e_fail "the screen does not show SG.jpg stretched (RMSE $diff)"
lock_cover_on_top || e2e_fail "the cover is not the uppermost window"
e2e_program_running || e2e_fail "the program ended"

# Alt+F4 into the cover. Without a window manager a click gives a Wine window the keyboard;
# make sure the X focus is on the cover before the key goes out.
xdotool mousemove $((${LOCK_SCREEN_SIZE%x*} / 2)) $((${LOCK_SCREEN_SIZE#*x} / 2)) click 1
xdotool windowfocus --sync "$cover" 2>/dev/null
focus=$(xdotool getwindowfocus 2>/dev/null)
[ "$((focus))" = "$((cover))" ] || e2e_fail "the cover does not have the keyboard (focus on $focus, cover $cover)"
xdotool key alt+F4
# Wine takes up to 2 s to unmap a full-screen window when no window manager runs; a cover
# closed and opened again at a later tick would be a new X window.
sleep 3
[ "$(lock_cover_id)" = "$cover" ] || e2e_fail "Alt+F4 closed the cover"
e2e_screenshot lock_cover_after_alt_f4
lock_cover_on_top || e2e_fail "the cover is not the uppermost window after Alt+F4"

gone_ms=$(lock_answer_until_gone 10) || e2e_fail "the cover stayed 10 s after the device answered again"
e2e_log "cover gone $gone_ms ms after the device answered again (ideal: within one period, 2000 ms)"
sleep 1
lock_cover_down || e2e_fail "a cover came back while the device answers"
e2e_screenshot lock_cover_gone
e2e_program_running || e2e_fail "the program ended"
printf 'cover_up_ms %s\ncover_gone_ms %s\nrmse %s\n' "$up_ms" "$gone_ms" "$diff" >"$E2E_ARTIFACTS/lock_cover-figures.txt"
