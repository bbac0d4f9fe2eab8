#!/usr/bin/env bash
# The program in folders whose names hold letters outside code page 936.
# "Jörg": the saved settings are read (start-up finds the device, no prompt) and written back in
# place, the cover shows "SG.jpg" from that folder, and a second start from it only brings the
# first one's window up and ends with exit code 0; a start from "Järg" (the same text in code
# page 936, another folder) then runs as an instance of its own.
# "김철수" (Korean): the first-run setup saves the typed address, 2 and 4 into that folder.
# e2e-timeout: 300
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"
. "$(dirname "$0")/lock/common.sh"

picture=$VANTREL_SOURCE_DIR/resources/SG.jpg
spine_serve_current_version

# --- "Jörg": saved settings, the cover, one instance per folder -----------------------------
E2E_PROGRAM_NAME="Jörg"
lock_program_dir f936j 2 2 "$picture"
jorg=$E2E_PROGRAM_DIR
touch -d '2020-01-01 00:00' "$jorg"/*.ini
e2e_start_program
first=$E2E_PROGRAM_PID
e2e_wait_monitoring 40 || e2e_fail "start-up in $jorg did not find the saved device and hide the main window"
spine_no_message_box || e2e_fail "a message box came up"
# Loading the boxes writes zq.ini and cs.ini back, unchanged, into the folder itself.
for f in zq cs; do
  [ "$(stat -c %Y "$jorg/$f.ini")" -gt 1577836800 ] || e2e_fail "$f.ini was not written back"
  [ "$(cat "$jorg/$f.ini")" = 2 ] || e2e_fail "$f.ini holds [$(cat "$jorg/$f.ini")]"
done
[ "$(cat "$jorg/ip.ini")" = "$LOCK_DEVICE" ] || e2e_fail "ip.ini changed"
e2e_log "settings read from and written to $jorg"

lock_silence_until_cover 30 || e2e_fail "no cover within 30 s of the device going silent"
# The cover is mapped a moment before its picture is on the screen: look until it is.
cover_shows_picture() {
  e2e_screenshot folder_outside_936_cover >/dev/null 2>&1
  diff=$(lock_difference "$E2E_ARTIFACTS/folder_outside_936_cover.png" "$picture")
  awk -v d="$diff" 'BEGIN { exit !(d < 0.05) }'
}
e2e_wait_for 5 cover_shows_picture
e2e_log "screen differs from SG.jpg stretched to $LOCK_SCREEN_SIZE by RMSE $diff"
awk -v d="$diff" 'BEGIN { exit !(d < 0.05) }' || e2e_fail "the cover does not show SG.jpg (RMSE $diff)"
lock_answer_until_gone 10 >/dev/null || e2e_fail "the cover stayed after the device answered again"

start_in() {  # start_in FOLDER LOG: a further Vantrel.exe; its pid in STARTED
  (cd "$1" && exec "$VANTREL_WINE" ./Vantrel.exe 9>&- 8>&- </dev/null >>"$2" 2>&1) &
  STARTED=$!
}

# A second start from "Jörg" itself.
spine_main_hidden || e2e_fail "the first instance's main window is up"
start_in "$jorg" "$E2E_TMP/second.log"
second=$STARTED
second_ended() { ! kill -0 "$second" 2>/dev/null; }
e2e_wait_for 60 second_ended || { kill "$second"; e2e_fail "the second start in $jorg still runs after 60 s"; }
wait "$second"
rc=$?
[ "$rc" -eq 0 ] || e2e_fail "the second start in $jorg ended with exit code $rc"
spine_wait_main_visible 20 >/dev/null || e2e_fail "no main window came up after the second start"
kill -0 "$first" 2>/dev/null || e2e_fail "the first instance ended"
e2e_log "one instance per folder: the second start in $jorg ended with exit code 0"

# "Järg" gives the same code page 936 text as "Jörg" ("J?rg"): still another folder, so a
# program started there runs beside the first.
E2E_PROGRAM_NAME="Järg"
saved_dir=$E2E_PROGRAM_DIR
e2e_program_dir "$jorg/ip.ini" "$jorg/zq.ini" "$jorg/cs.ini"
jarg=$E2E_PROGRAM_DIR
E2E_PROGRAM_DIR=$saved_dir
touch -d '2020-01-01 00:00' "$jarg"/*.ini
start_in "$jarg" "$E2E_TMP/jarg.log"
sibling=$STARTED
e2e_log "started Vantrel.exe in $jarg (pid $sibling)"
jarg_loaded() { [ "$(stat -c %Y "$jarg/zq.ini")" -gt 1577836800 ]; }
e2e_wait_for 30 jarg_loaded ||
  e2e_fail "the program in $jarg did not load its settings (it ended: $(kill -0 "$sibling" 2>/dev/null && echo no || echo yes))"
# Loaded settings prove it: a program that took Jörg's claim for its own would have ended as a
# second start, before touching any file.
kill -0 "$sibling" 2>/dev/null || e2e_fail "the program in $jarg ended: it took $jorg's claim for its own"
kill -0 "$first" 2>/dev/null || e2e_fail "the first instance ended"
e2e_log "the program in $jarg runs beside the one in $jorg"

e2e_stop_program

# --- "김철수": the first-run setup writes the settings into the folder ----------------------
E2E_PROGRAM_NAME="김철수"
e2e_program_dir
korean=$E2E_PROGRAM_DIR
e2e_nshost_create f936k
addr=$E2E_NSHOST_ADDR
e2e_start_program
prompt=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || e2e_fail "no setup prompt"
e2e_expect_message '请输入在同一网络下设备IP\r\n\r\n推荐使用路由器的IP与MAC绑定设置\r\n\r\nWindows 用它检测你何时离开'
spine_dismiss "$prompt"
main=$(spine_wait_main_visible 20) || e2e_fail "the main window did not show after the prompt"
spine_wait_pixel_white 5 8 40 || e2e_fail "the setup panel is not shown"
spine_type_address "$main" "$addr"
e2e_wait_for 15 test -s "$korean/ip.ini" || e2e_fail "the address was not saved in $korean"
korean_saved() { [ "$(cat "$korean/zq.ini")" = 2 ] && [ "$(cat "$korean/cs.ini")" = 4 ]; }
e2e_wait_for 5 korean_saved
[ "$(cat "$korean/ip.ini")" = "$addr" ] || e2e_fail "ip.ini holds [$(cat "$korean/ip.ini")]"
[ "$(cat "$korean/zq.ini")" = 2 ] || e2e_fail "zq.ini holds [$(cat "$korean/zq.ini")]"
[ "$(cat "$korean/cs.ini")" = 4 ] || e2e_fail "cs.ini holds [$(cat "$korean/cs.ini")]"
e2e_log "setup saved $addr, 2 and 4 in $korean"
printf 'jorg_cover_rmse %s\n' "$diff" >"$E2E_ARTIFACTS/folder_outside_936-figures.txt"
e2e_log "folders outside code page 936: settings read and written, the cover shows SG.jpg, one instance per folder"
