#!/usr/bin/env bash
# The picture is read at each opening of the cover. A damaged "SG.jpg" (its first half) gives
# a black cover and the program keeps running; after the device has come back the file is
# replaced by a red picture, and the next cover is red; then the file is removed, and the next
# cover is black again.
# e2e-timeout: 180
# e2e-cost: 43
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"

lock_program_dir lkb 2 1
picture=$VANTREL_SOURCE_DIR/resources/SG.jpg
head -c $(($(stat -c %s "$picture") / 2)) "$picture" >"$E2E_PROGRAM_DIR/SG.jpg"
convert -size 320x240 xc:'#C81E1E' "$E2E_TMP/red.jpg" || e2e_fail "cannot make a red picture"
spine_serve_current_version
e2e_start_program
e2e_wait_monitoring 40 || e2e_fail "start-up did not find the device and hide the main window"
sleep 1.5

# The mean colour of screenshot $1 as "R G B", each 0 to 255.
mean_colour() {
  convert "$1" -resize 1x1\! -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}

for round in truncated red missing; do
  case $round in
    red) cp "$E2E_TMP/red.jpg" "$E2E_PROGRAM_DIR/SG.jpg" ;;
    missing) rm -f "$E2E_PROGRAM_DIR/SG.jpg" ;;
  esac
  lock_silence_until_cover 20 || e2e_fail "no cover with a $round SG.jpg"
  sleep 1
  e2e_screenshot "lock_black_$round"
  shot=$E2E_ARTIFACTS/lock_black_$round.png
  brightest=$(lock_brightest "$shot")
  colour=$(mean_colour "$shot")
  e2e_log "$round SG.jpg: brightest value on screen $brightest, mean colour $colour"
  if [ $round = red ]; then
    read -r r g b <<<"$colour"
    [ "$r" -ge 150 ] && [ "$g" -le 80 ] && [ "$b" -le 80 ] ||
      e2e_fail "the cover after SG.jpg was replaced by a red picture is not red ($colour)"
  else
    [ "$brightest" = 0 ] || e2e_fail "the cover with a $round SG.jpg is not black"
  fi
  lock_cover_on_top || e2e_fail "the cover is not the uppermost window"
  e2e_program_running || e2e_fail "the program ended with a $round SG.jpg"
  lock_answer_until_gone 10 >/dev/null || e2e_fail "the cover stayed"
  sleep 1
done
e2e_program_running || e2e_fail "the program ended"
