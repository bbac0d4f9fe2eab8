#!/usr/bin/env bash
# Two monitors side by side (1024x768 primary, 800x600 to its right): when the device stops
# answering the cover hides both, the primary showing "SG.jpg" stretched to it and the second
# monitor the same picture stretched to its own size. A click on the second monitor's picture
# starts the lock command (the system's rundll32, seen as a process of the prefix) and the
# cover stays. When the device answers again the whole cover goes.
# e2e-timeout: 200
VANTREL_WINEPREFIX=${VANTREL_BUILD_DIR:?}/wineprefix-xinerama
export VANTREL_WINEPREFIX
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
e2e_two_monitors
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"
LOCK_SCREEN_SIZE=1824x768  # the cover: one window over both monitors

picture=$VANTREL_SOURCE_DIR/resources/SG.jpg
spine_serve_current_version
lock_program_dir lk2 1 2 "$picture"
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"
lock_cover_down || e2e_fail "a cover is up while the device answers"

lock_silence_until_cover 20 >/dev/null || e2e_fail "no cover over both monitors within 20 s"
shot=$E2E_ARTIFACTS/lock_two_monitors.png
# Each monitor against the picture stretched to that monitor alone.
monitor_difference() {  # SCREENSHOT GEOMETRY (WxH+X+Y)
  local shot=$1
  shift
  convert "$shot" -crop "$1" +repage "$E2E_TMP/monitor.png"
  convert "$picture" -resize "${1%%+*}!" "$E2E_TMP/expected.png"
  compare -metric RMSE "$E2E_TMP/monitor.png" "$E2E_TMP/expected.png" null: 2>&1 |
    sed 's/.*(\(.*\)).*/\1/'
}
# The cover is mapped a moment before its pictures are on the screen: look until they are.
both_pictures_shown() {
  e2e_screenshot lock_two_monitors >/dev/null 2>&1
  primary=$(monitor_difference "$shot" 1024x768+0+0)
  second=$(monitor_difference "$shot" 800x600+1024+0)
  awk -v a="$primary" -v b="$second" 'BEGIN { exit !(a < 0.05 && b < 0.05) }'
}
e2e_wait_for 5 both_pictures_shown
e2e_log "primary monitor differs from SG.jpg stretched to 1024x768 by RMSE $primary"
e2e_log "second monitor differs from SG.jpg stretched to 800x600 by RMSE $second"
awk -v d="$primary" 'BEGIN { exit !(d < 0.05) }' || e2e_fail "the primary monitor does not show SG.jpg stretched to it (RMSE $primary)"
awk -v d="$second" 'BEGIN { exit !(d < 0.05) }' || e2e_fail "the second monitor does not show SG.jpg stretched to it (RMSE $second)"
lock_cover_on_top || e2e_fail "the cover is not the uppermost window"
cover=$(lock_cover_id)

# Wine's LockWorkStation locks nothing, so the real command can run; it is seen as a process.
started=$E2E_TMP/started.txt
e2e_watch_programs rundll32.exe "$started"
xdotool mousemove 1424 300 click 1
e2e_wait_for 10 test -s "$started" ||
  e2e_fail "a click on the second monitor's picture started no lock command"
e2e_log "started: $(cat "$started")"
grep -q '^[0-9]* rundll32 user32.dll,LockWorkStation$' "$started" ||
  e2e_fail "the click started something else: $(cat "$started")"
# No event marks a window that stays: a cover the click had closed would be on its way out, or
# replaced by a new one at the next tick (period 1 s), by the end of this second.
sleep 1
[ "$(lock_cover_id)" = "$cover" ] || e2e_fail "the click took the cover away"

lock_answer_until_gone 10 >/dev/null || e2e_fail "the cover stayed 10 s after the device answered again"
# The bare desktop (black, with Wine's small notification area at the top left) on both, once
# the X server has repainted what the cover hid.
pictures_gone() {
  e2e_screenshot lock_two_monitors_gone >/dev/null 2>&1
  local geometry
  for geometry in 1024x768+0+0 800x600+1024+0; do
    left=$(monitor_difference "$E2E_ARTIFACTS/lock_two_monitors_gone.png" "$geometry")
    awk -v d="$left" 'BEGIN { exit !(d > 0.1) }' || { gone_failed_at=$geometry; return 1; }
  done
}
e2e_wait_for 5 pictures_gone ||
  e2e_fail "the picture stayed on the monitor at $gone_failed_at (RMSE $left)"
lock_cover_down || e2e_fail "a cover came back while the device answers"
e2e_program_running || e2e_fail "the program ended"
printf 'rmse_primary %s\nrmse_second %s\n' "$primary" "$second" >"$E2E_ARTIFACTS/lock_two_monitors-figures.txt"
