#!/usr/bin/env bash
# Nothing listens on the update port: every connection is refused at once, so the check gives up
# after its three attempts and their two one-second pauses, and start-up goes on (settings files
# read, setup prompt shown) within seconds, far from the check's one-minute deadline.
# e2e-timeout: 180
. "$(dirname "$0")/lib/lib.sh"
e2e_begin
. "$(dirname "$0")/update/common.sh"

port=$(e2e_update_port) || e2e_skip "the program's update address is not on loopback"
# Keep other scenarios' servers off the port while this one runs; a program that is not ours
# listening there would make this scenario meaningless.
e2e_port_lock "$port"
e2e_port_free "$port"

e2e_program_dir
started=$(date +%s%3N)
e2e_start_program
e2e_wait_for 60 update_startup_went_on || e2e_fail "start-up did not go on without a server"
took=$(($(date +%s%3N) - started))
e2e_log "start-up went on $took ms after the start"
# Wine's start of the program included; a check that waited for its deadline, or for a
# connection time-out, takes far longer.
[ "$took" -lt 15000 ] || e2e_fail "start-up went on only after $took ms: the check waited for nothing"
e2e_wait_window 30 "$E2E_MESSAGE_TITLE" >/dev/null || e2e_fail "no setup prompt"
e2e_program_running || e2e_fail "the program ended"
