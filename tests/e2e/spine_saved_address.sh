#!/usr/bin/env bash
# Start-up with a saved address. A test host that answers: once it has answered, the main
# window is shown and hidden again, the tray icon is up and no prompt comes, for longer than five
# failed attempts would take. A silent one: exactly five echo requests, then the prompt (its
# text read from the box), then the window with the setup panel; the saved files are left as
# they were.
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

echoes() { e2e_nshost_echoes spsaved; }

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
before=$(echoes)
e2e_start_program
e2e_wait_for 60 spine_main_visible || e2e_fail "the main window was never shown"
shown=$(($(echoes) - before))
e2e_log "main window shown $(($(date +%s%3N) - start)) ms after the start, after $shown echo requests"
e2e_wait_for 20 spine_main_hidden || e2e_fail "the main window was not hidden"
hidden=$(($(echoes) - before))
e2e_log "main window hidden after $hidden echo requests"
# Start-up asks the device while the window is still hidden; once it has answered, the window's
# first show comes, and the hide right after it.
[ "$shown" -ge 1 ] || e2e_fail "the window was shown before the device was asked"
e2e_tray_visible || e2e_fail "no tray icon"
# Start-up stops probing at the first answer and only then begins monitoring: an echo beyond
# those of start-up is a monitor tick (period 3 s), after which no prompt can come any more.
# Until it, the window stays hidden and nothing asks for an address.
ticked() { [ "$(($(echoes) - before))" -gt "$shown" ]; }
watch_until=$(($(date +%s%3N) + 20000))
until ticked; do
  [ "$(date +%s%3N)" -lt "$watch_until" ] || e2e_fail "no monitor tick within 20 s: not monitoring"
  spine_main_hidden || e2e_fail "the main window came back"
  spine_no_message_box || e2e_fail "a message box appeared with a present device"
  sleep 0.3
done
spine_no_message_box || e2e_fail "a message box appeared with a present device"
e2e_tray_visible || e2e_fail "the tray icon went away"
e2e_screenshot spine_saved_present
for f in ip zq cs; do
  cmp -s "$saved/$f.ini" "$E2E_PROGRAM_DIR/$f.ini" || e2e_fail "$f.ini changed"
done
e2e_stop_program

# --- The device is silent -----------------------------------------------------------------
e2e_nshost_silent spsaved
e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
before=$(echoes)
e2e_start_program
e2e_wait_for 60 e2e_tray_visible || e2e_fail "no tray icon"
tray_up=$(date +%s%3N)
cpu_before=$(program_cpu_ms)
prompt=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || e2e_fail "no prompt after the failed attempts"
attempts=$(($(echoes) - before))
took=$(($(date +%s%3N) - tray_up))
cpu=$(($(program_cpu_ms) - cpu_before))
e2e_log "prompt ${took} ms after the tray icon, after $attempts echo requests"
# A figure to read, not a limit: the waits sleep between messages rather than spin.
e2e_log "CPU used by the program meanwhile: ${cpu} ms in ${took} ms"
[ "$attempts" = 5 ] || e2e_fail "the prompt came after $attempts echo requests, not 5"
spine_main_hidden || e2e_fail "the main window is visible behind the prompt"
e2e_expect_message '请输入在同一网络下设备IP\r\n\r\n推荐使用路由器的IP与MAC绑定设置\r\n\r\nWindows 用它检测你何时离开'
e2e_screenshot spine_saved_silent_prompt
spine_dismiss "$prompt"
spine_wait_main_visible 20 >/dev/null || e2e_fail "the main window did not show after the prompt"
spine_wait_pixel_white 5 8 40 || e2e_fail "the setup panel is not shown"
e2e_screenshot spine_saved_silent_panel
[ "$(($(echoes) - before))" = 5 ] || e2e_fail "the device was asked again after the prompt"
for f in ip zq cs; do
  cmp -s "$saved/$f.ini" "$E2E_PROGRAM_DIR/$f.ini" || e2e_fail "$f.ini changed"
done
e2e_program_running || e2e_fail "the program ended"
e2e_log "present device: shown, hidden after its answer, no prompt; silent device: five attempts, the prompt"
