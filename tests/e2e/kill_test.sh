#!/bin/bash
# Plugin processes killed at random moments while they update the configuration or report a changed
# state: both files stay whole, every answered update is kept, and no more than one temporary file
# per target is left behind. Usage: kill_test.sh PLUGIN [EMULATOR...]
# KILL_SEED and KILL_ROUNDS choose the sequence; the defaults make it repeatable.
set -u
PLUGIN=$1
shift
EMU="$*"
source "$(dirname "$0")/lib.sh"

RANDOM=${KILL_SEED:-14}
ROUNDS=${KILL_ROUNDS:-60}

new_case killed
usual_facts
STATE=$C/state

# start REQUEST-FILE N: one plugin process in the background; its pid in $pid, its answer in
# $C/out.N. Collections run in the case's sandbox, which answers their commands; updates run none.
start() {
  if [ "$1" == "$C/collect" ]; then
    (cd "$STATE" && exec unshare -m --propagation private bash "$E2E_DIR/sandbox.sh" "$C" \
      $EMU "$PLUGIN" "$STATE/$CFG_NAME" "$STATE/log" <"$1" >"$C/out.$2" 2>/dev/null) &
  else
    (cd "$STATE" && exec $EMU "$PLUGIN" "$STATE/$CFG_NAME" "$STATE/log" <"$1" >"$C/out.$2" 2>/dev/null) &
  fi
  pid=$!
}

# span REQUEST-FILE: how long one undisturbed run takes, in microseconds.
span() {
  local t0
  t0=$(date +%s%N)
  start "$1" calibrate
  wait "$pid"
  echo $(((($(date +%s%N) - t0) / 1000) + 1))
}

# Each update sets its own key to a value of up to 4 KB, so a torn write cannot pass for a whole one.
update_request() {
  local value body
  value=$(head -c "$2" /dev/zero | tr '\0' "$3")
  body="{\"key$1\":\"$value\"}"
  printf 'POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: u%s\r\nContent-Length: %s\r\n\r\n%s' \
    "$1" "${#body}" "$body" >"$C/req.$1"
  printf '%s' "$value" >"$C/value.$1"
}
printf 'GET /systemstate HTTP/1.1\r\nX-Request-Id: g\r\n\r\n' >"$C/collect"

# The kills land anywhere within one undisturbed run of each kind, however slow the build or
# emulator is.
collect_us=$(span "$C/collect")
: >"$STATE/log"  # the first collection's note that no checksum file exists yet
update_request 0 4096 z
update_us=$(span "$C/req.0")

# kill_while_writing: waits until the process holds a temporary file of the folder open, then kills
# it; true when it did.
kill_while_writing() {
  local temp fd
  while kill -0 "$pid" 2>/dev/null; do
    for temp in "$STATE"/.*.tmp*; do
      for fd in /proc/"$pid"/fd/*; do
        [ "$fd" -ef "$temp" ] && kill -KILL "$pid" 2>/dev/null && return 0
      done
    done
  done
  return 1
}

# Half the kills land at a random moment of the run, half while a file is being written.
letters=abcdefghijklmnopqrstuvwxyz
in_write=0
for i in $(seq 1 "$ROUNDS"); do
  if ((RANDOM % 2)); then
    update_request "$i" $((RANDOM % 4096 + 1)) "${letters:RANDOM%26:1}"
    start "$C/req.$i" "$i"
    span_us=$update_us
  else
    # A new boot time each round: the state changes, so the checksum file is written again.
    answer "who -b" "         system boot  2024-03-09 14:$(printf '%02d' $((i % 60)))"
    start "$C/collect" "$i"
    span_us=$collect_us
  fi
  if ((RANDOM % 2)); then
    kill_while_writing && in_write=$((in_write + 1))
  else
    delay_us=$(((RANDOM * 32768 + RANDOM) % span_us))
    sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
done

CASE=killed-files
leftover=$(find "$STATE" -maxdepth 1 -name '.*.tmp*' | wc -l)
echo "temporary files left after $ROUNDS killed processes ($in_write killed while writing): $leftover"
for target in "$CFG_NAME" "$SUM_NAME"; do
  n=$(find "$STATE" -maxdepth 1 -name ".$target.tmp*" | wc -l)
  ((n <= 1)) && ok || bad "$n temporary files of $target" "$(ls -la "$STATE")"
done

# The configuration: every update answered 200 is in it, and every update in it is whole.
for i in $(seq 0 "$ROUNDS"); do
  [ -f "$C/value.$i" ] || continue
  line=$(grep "^   \"key$i\": " "$STATE/$CFG_NAME")
  if [ -n "$line" ]; then
    want="   \"key$i\": \"$(<"$C/value.$i")\""
    [ "${line%,}" == "$want" ] && ok || bad "key$i torn" "$(head -c 200 <<<"$line")"
  elif grep -q '^HTTP/1.1 200 OK' "$C/out.$i"; then
    bad "answered update key$i lost"
  fi
done
tail -c 2 "$STATE/$CFG_NAME" | od -c | grep -q '}  *\\n' && ok || bad "configuration file cut short"
grep -qE '^   "Value": "[0-9a-f]{32}",$' "$STATE/$SUM_NAME" && grep -q '^   "LastSnapshotSentAt": "' "$STATE/$SUM_NAME" &&
  ok || bad "checksum file not whole" "$(cat "$STATE/$SUM_NAME")"

# Undisturbed processes afterwards read both files and replace them as usual.
CASE=killed-after
answer "who -b" "         system boot  2024-03-10 09:00"
request 'GET /systemstate HTTP/1.1\r\nX-Request-Id: g\r\n\r\n'
head -n 1 "$C/out" | grep -q '^HTTP/1.1 200 OK' && ok || bad "collection after the kills" "$(head -c 600 "$C/out")"
! grep -qE 'plugin config error|Error in GetCheckSumConfig' "$C/err" "$STATE/log" 2>/dev/null && ok ||
  bad "a file did not read back" "$(grep -hE 'plugin config error|GetCheckSumConfig' "$C/err" "$STATE/log")"
request 'POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: u\r\nContent-Length: 11\r\n\r\n{"final":1}'
head -n 1 "$C/out" | grep -q '^HTTP/1.1 200 OK' && ok || bad "update after the kills" "$(head -c 600 "$C/out")"
grep -q '^   "final": 1' "$STATE/$CFG_NAME" && ok || bad "final update not in the file"
n=$(find "$STATE" -maxdepth 1 -name '.*.tmp*' | wc -l)
((n <= leftover)) && ok || bad "undisturbed writes left temporary files" "$(ls -la "$STATE")"

finish
