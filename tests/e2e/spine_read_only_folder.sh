#!/usr/bin/env bash
# The program in a folder nobody may write (a read-only share; Program Files for a user): the
# first start shows the setup prompt, an answering address confirmed in the setup panel is
# monitored for this run, and the user is told once that the settings cannot be saved there.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

spine_serve_current_version
e2e_program_dir
e2e_program_dir_read_only
e2e_nshost_create sprofo
addr=$E2E_NSHOST_ADDR
e2e_start_program

prompt=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") || e2e_fail "no setup prompt"
spine_dismiss "$prompt"
main=$(spine_wait_main_visible 20) || e2e_fail "the main window did not show after the prompt"
e2e_wait_for 10 spine_no_message_box || e2e_fail "the prompt stayed"
# The start-up's own write-back of the empty boxes failed too: nothing was said about it.
sleep 1
spine_no_message_box || e2e_fail "a message box came without anything typed"

spine_type_address "$main" "$addr"
box=$(e2e_wait_window 15 "$E2E_MESSAGE_TITLE") || e2e_fail "no message that the settings cannot be saved"
sleep 0.5
e2e_expect_message '设置无法保存在此文件夹中\r\n\r\n请把 Vantrel 文件夹移到你可以写入的位置\r\n（例如 D:\\Vantrel）\r\n\r\n本次运行仍按现在的设置检测'
e2e_screenshot spine_read_only_folder
# Monitoring runs while the message waits: the period is 2 s.
before=$(e2e_nshost_echoes sprofo)
sleep 5
after=$(e2e_nshost_echoes sprofo)
[ "$after" -ge $((before + 2)) ] || e2e_fail "no monitoring while the message was up ($before, then $after echoes)"
spine_dismiss "$box"
e2e_wait_for 10 spine_no_message_box || e2e_fail "the message stayed"
ls "$E2E_PROGRAM_DIR"/*.ini >/dev/null 2>&1 && e2e_fail "a settings file appeared in a read-only folder"
e2e_program_running || e2e_fail "the program ended"
e2e_log "the unsaved address is monitored and the user was told once"
