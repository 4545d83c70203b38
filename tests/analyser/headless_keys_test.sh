#!/usr/bin/env bash
# Headless, the rows that leave the screen go to standard output in blocks,
# yet all of them before the program waits for a key: whoever gives the
# keys through a pipe sees QVflow's first help screen before giving the key
# after the second, and the whole output is the same as with all the keys
# given at once.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../work_lib.sh" || exit 1

mkfifo "$work/keys"
PC_HEADLESS=1 "$bin/QVflow" <"$work/keys" >"$work/out" 2>&1 &
pid=$!
exec 3>"$work/keys"
# The first key shows the second screen (the first one leaves) and the
# program waits again.
printf x >&3
for _ in $(seq 100); do
  grep -q "Methods of calling QVflow" "$work/out" && break
  sleep 0.1
done
if ! grep -q "Methods of calling QVflow" "$work/out"; then
  exec 3>&-
  kill "$pid" 2>/dev/null
  fail "the first help screen was not written before the wait for the next key"
fi
printf xx >&3
exec 3>&-
wait "$pid" || fail "QVflow ended with status $?"

printf xxx | PC_HEADLESS=1 "$bin/QVflow" >"$work/whole" 2>&1
cmp -s "$work/out" "$work/whole" || fail "the output differs from a run given every key at once"
echo PASS
