#!/usr/bin/env bash
# Addresses that some host answers, but not as the phone. A multicast group that a namespace
# test host has joined and answers echoes to (from its own address): the host answers every
# start-up attempt, yet after the five attempts the setup prompt comes, since no reply came from
# the address probed. (0.0.0.0, which Linux would answer from this very machine, is not run
# here: the reply-address rule alone would bring the prompt, so a run could not tell an echo
# never sent from one refused; the native NeverSent and NothingSent tables show it is not sent.)
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/spine/common.sh"

prompt_text='请输入在同一网络下设备IP\r\n\r\n推荐使用路由器的IP与MAC绑定设置\r\n\r\nWindows 用它检测你何时离开'

# Starts the program with ip.ini holding $1 and waits for the setup prompt; fails on a program
# that starts monitoring instead.
expect_setup_prompt() {
  local saved=$E2E_TMP/saved-$2 prompt
  mkdir -p "$saved"
  printf '%s' "$1" >"$saved/ip.ini"
  printf '2' >"$saved/zq.ini"
  printf '4' >"$saved/cs.ini"
  e2e_program_dir "$saved/ip.ini" "$saved/zq.ini" "$saved/cs.ini"
  e2e_start_program
  prompt=$(e2e_wait_window 60 "$E2E_MESSAGE_TITLE") ||
    e2e_fail "$1: no setup prompt after the start-up attempts"
  e2e_expect_message "$prompt_text"
  spine_main_hidden || e2e_fail "$1: the main window is visible behind the prompt"
  e2e_tray_visible || e2e_fail "$1: no tray icon"
  spine_dismiss "$prompt"
  spine_wait_main_visible 20 >/dev/null || e2e_fail "$1: no main window after the prompt"
  spine_wait_pixel_white 5 8 40 || e2e_fail "$1: the setup panel is not shown"
  cmp -s "$saved/ip.ini" "$E2E_PROGRAM_DIR/ip.ini" || e2e_fail "$1: ip.ini changed"
  e2e_stop_program
}

spine_serve_current_version
e2e_nshost_create pnotph
host=$(e2e_nshost_name pnotph)
group=$("$E2E_LIB/nshost" group "$host") || e2e_fail "the test host cannot join a group"
echoes_before=$("$E2E_LIB/nshost" echoes "$host")
replies_before=$("$E2E_LIB/nshost" replies "$host")
expect_setup_prompt "$group" group
echoes=$(($("$E2E_LIB/nshost" echoes "$host") - echoes_before))
replies=$(($("$E2E_LIB/nshost" replies "$host") - replies_before))
e2e_log "group $group of host $E2E_NSHOST_ADDR: $echoes echo requests, $replies replies, then the prompt"
[ "$echoes" = 5 ] || e2e_fail "the group got $echoes echo requests, not 5"
[ "$replies" = 5 ] || e2e_fail "the host answered $replies of them: the test proves nothing"

