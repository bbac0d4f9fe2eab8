#!/usr/bin/env bash
# Start-up with a saved address. A test host that answers: the main window ends hidden, the
# tray icon is up and no prompt comes. A silent one: after the five attempts the prompt shows,
# then the window with the setup panel; the saved files are left as they were.
# e2e-timeout: 240
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

# CPU time (user + system) the program has used so far, in milliseconds.
program_cpu_ms() {
  local ticks
  ticks=$(awk '{print $14 + $15}' "/proc/$E2E_PROGRAM_PID/stat" 2>/dev/null) || ticks=0
  echo $((ticks * 1000 / $(getconf CLK_TCK)))
}

tray_visible() { e2e_title_visible "Wine System Tray"; }

spine_serve_current_version
e2e_nshost_create spsaved
addr=$E2E_NSHOST_ADDR
saved=$E2E_TMP/saved
mkdir -p "$saved"
printf '%s' "$addr" >"$saved/ip.ini"
printf '3' >"$saved/zq.ini"
printf '5' >"$saved/cs.ini"

# --- The device answers -------------------------------------------------------------------
e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
start=$(date +%s%3N)
e2e_start_program
e2e_wait_for 60 tray_visible || e2e_fail "no tray icon"
e2e_log "tray icon up $(($(date +%s%3N) - start)) ms after the start"
e2e_wait_for 30 test -n "$(spine_main_id)" || e2e_fail "no main window"
# The first attempt comes one second after the tray icon; by then the window has been shown
# and hidden again. It must stay hidden (the hide is not undone by the first show), and nothing
# asks for an address.
sleep 4
spine_main_hidden || e2e_fail "the main window came back"
spine_no_message_box || e2e_fail "a message box appeared with a present device"
tray_visible || e2e_fail "the tray icon went away"
e2e_screenshot spine_saved_present
for f in ip zq cs; do
  cmp -s "$saved/$f.ini" "$E2E_PROGRAM_DIR/$f.ini" || e2e_fail "$f.ini changed"
done
e2e_stop_program

# --- The device is silent -----------------------------------------------------------------
e2e_nshost_silent spsaved
e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
e2e_start_program
start=$(date +%s%3N)
e2e_wait_for 60 tray_visible || e2e_fail "no tray icon"
tray_up=$(date +%s%3N)
cpu_before=$(program_cpu_ms)
prompt=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || e2e_fail "no prompt after the failed attempts"
took=$(($(date +%s%3N) - tray_up))
cpu=$(($(program_cpu_ms) - cpu_before))
e2e_log "prompt ${took} ms after the tray icon (five 1 s waits and 1 s echo time-outs)"
# A figure to read, not a limit: the waits sleep between messages rather than spin.
e2e_log "CPU used by the program meanwhile: ${cpu} ms in ${took} ms"
[ "$took" -ge 5000 ] || e2e_fail "the prompt came before five attempts could have run"
spine_main_hidden || e2e_fail "the main window is visible behind the prompt"
sleep 0.5
e2e_screenshot spine_saved_silent_prompt
spine_dismiss "$prompt"
spine_wait_main_visible 20 >/dev/null || e2e_fail "the main window did not show after the prompt"
sleep 1
spine_pixel_white 8 40 || e2e_fail "the setup panel is not shown"
e2e_screenshot spine_saved_silent_panel
for f in ip zq cs; do
  cmp -s "$saved/$f.ini" "$E2E_PROGRAM_DIR/$f.ini" || e2e_fail "$f.ini changed"
done
e2e_program_running || e2e_fail "the program ended"
e2e_log "present device: hidden behind the tray icon; silent device: the prompt"
