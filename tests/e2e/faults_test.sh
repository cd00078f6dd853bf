#!/bin/bash
# The plugin under faults and hostile input: one response, exit status 0, no file lost or half
# written. Usage: faults_test.sh PLUGIN [EMULATOR...]
set -u
shopt -s lastpipe
PLUGIN=$1
shift
EMU="$*"
source "$(dirname "$0")/lib.sh"

UPDATE='{"logLevel":"DEBUG"}'
POST_UPDATE="POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: u\r\nContent-Length: ${#UPDATE}\r\n\r\n$UPDATE"
GET_COLLECTION='GET /systemstate HTTP/1.1\r\nX-Request-Id: g\r\n\r\n'

status_is() { head -n 1 "$C/out" | grep -q "^HTTP/1.1 $1" && ok || bad "status, want $1" "$(head -c 600 "$C/out")"; }
one_response() {
  [ "$(grep -c '^HTTP/1.1 ' "$C/out")" == 1 ] && [ "$(<"$C/rc")" == 0 ] && ok ||
    bad "not exactly one response with status 0 (rc $(<"$C/rc"))" "$(head -c 600 "$C/out")"
}
same_file() { cmp -s "$1" "$2" && ok || bad "$2 changed"; }
# A file system over the case's state that holds its files and nothing more.
full_state() {
  cat >"$C/prepare" <<SH
cp -a "$C/state" "$C/saved"
mount -t tmpfs -o size=64k tmpfs "$C/state"
cp -a "$C/saved/." "$C/state/"
dd if=/dev/zero of="$C/state/filler" bs=4k 2>/dev/null || true
SH
}
readonly_state() {
  printf 'mount --bind "%s" "%s"\nmount -o remount,ro,bind "%s"\n' "$C/state" "$C/state" "$C/state" >"$C/prepare"
}

# --- full and read-only file systems: the update fails, the record is still reported ---
for kind in full readonly; do
  new_case "$kind-update"
  usual_facts
  "${kind}_state"
  cp "$C/state/$CFG_NAME" "$C/before"
  request "$POST_UPDATE"
  one_response
  status_is "500"
  if [ $kind == readonly ]; then
    grep -q '^Orvanta-Plugin-Error-Code: ErrJSONFileCreateError' "$C/out" && ok || bad "update's code" "$(head -c 600 "$C/out")"
  fi
  same_file "$C/before" "$C/state/$CFG_NAME"
  [ -z "$(find "$C/state" -name '*.tmp*' -o -name '.*' -newer "$C/before" -type f)" ] && ok || bad "temporary file left" "$(ls -la "$C/state")"

  new_case "$kind-collection"
  usual_facts
  "${kind}_state"
  request "$GET_COLLECTION"
  one_response
  status_is "200 OK"
  expect_no_file "$C/state/$SUM_NAME"
done

# a full file system keeps the old checksum state byte for byte
new_case full-checksum
usual_facts
request "$GET_COLLECTION"
cp "$C/state/$SUM_NAME" "$C/sum-before"
sessions "carol pts/3 2024-03-09T15:00:00"
full_state
request "$GET_COLLECTION"
status_is "200 OK"
same_file "$C/sum-before" "$C/state/$SUM_NAME"

# --- paths that are not what they should be ---
new_case config-is-directory
usual_facts
rm "$C/state/$CFG_NAME"
mkdir "$C/state/$CFG_NAME"
request "$GET_COLLECTION"
one_response
status_is "200 OK"
expect_err_has "plugin config error JSONInvalidFilePathOrUnableToRead"
request "$POST_UPDATE"
status_is "500"
[ -d "$C/state/$CFG_NAME" ] && ok || bad "directory replaced"

for damage in corrupt empty directory; do
  new_case "checksum-$damage"
  usual_facts
  case $damage in
    corrupt) printf '{"Value": "abc", "LastSnap' >"$C/state/$SUM_NAME" ;;
    empty) : >"$C/state/$SUM_NAME" ;;
    directory) mkdir "$C/state/$SUM_NAME" ;;
  esac
  request "$GET_COLLECTION"
  one_response
  status_is "200 OK"
  expect_err_has "Error in GetCheckSumConfig file"
  if [ $damage == directory ]; then
    [ -d "$C/state/$SUM_NAME" ] && ok || bad "directory replaced"
  else
    grep -qE '"Value": "[0-9a-f]{32}"' "$C/state/$SUM_NAME" && ok || bad "checksum not rewritten"
  fi
done

# --- processes at once ---
new_case concurrent-updates
for i in $(seq 1 32); do
  body="{\"key$i\":$i}"
  printf 'POST /systemstate/configuration HTTP/1.1\r\nContent-Length: %d\r\n\r\n%s' "${#body}" "$body" >"$C/req$i"
done
for i in $(seq 1 32); do
  (cd "$C/state" && $EMU "$PLUGIN" "$C/state/$CFG_NAME" "$C/state/log" <"$C/req$i" >"$C/out$i" 2>/dev/null) &
done
wait
landed=0
for i in $(seq 1 32); do grep -q "^   \"key$i\": $i,\?$" "$C/state/$CFG_NAME" && landed=$((landed + 1)); done
[ $landed == 32 ] && ok || bad "$landed of 32 concurrent updates landed" "$(cat "$C/state/$CFG_NAME")"

new_case concurrent-collections
usual_facts
printf '%b' "$GET_COLLECTION" >"$C/req"
for i in $(seq 1 32); do
  (cd "$C/state" && unshare -m --propagation private bash "$E2E_DIR/sandbox.sh" "$C" $EMU "$PLUGIN" \
    "$C/state/$CFG_NAME" "$C/state/log" <"$C/req" >"$C/out$i" 2>/dev/null) &
done
wait
reported=$(grep -l '^HTTP/1.1 200 OK' "$C"/out* | wc -l)
[ "$reported" == 1 ] && ok || bad "$reported of 32 concurrent collections reported the same new state"
grep -qE '^   "Value": "[0-9a-f]{32}",$' "$C/state/$SUM_NAME" && grep -q '"LastSnapshotSentAt": "' "$C/state/$SUM_NAME" &&
  ok || bad "checksum file after concurrent collections" "$(cat "$C/state/$SUM_NAME")"

# --- standard output closed, or a pipe without reader ---
new_case stdout-closed
usual_facts
printf '%b' "$GET_COLLECTION" >"$C/req"
(cd "$C/state" && $EMU "$PLUGIN" "$C/state/$CFG_NAME" "$C/state/log" <"$C/req" >&- 2>"$C/err")
rc=$?
[ $rc == 0 ] && ok || bad "exit status $rc with standard output closed"
expect_err_has "Process method failed: Reason"
{ sleep 0.3; (cd "$C/state" && $EMU "$PLUGIN" "$C/state/$CFG_NAME" "$C/state/log" <"$C/req" 2>"$C/err2"); echo $? >"$C/rc2"; } | true
[ "$(<"$C/rc2")" == 0 ] && ok || bad "exit status $(<"$C/rc2") on a broken pipe"

# --- hostile requests: one error answer each ---
new_case hostile
long=$(head -c 2000000 /dev/zero | tr '\0' a)
printf 'GET /%s HTTP/1.1\r\n\r\n' "$long" >"$C/long-line"
{ printf 'GET /systemstate HTTP/1.1\r\n'; for i in $(seq 1 5000); do printf 'X-H%d: v\r\n' "$i"; done; printf '\r\n'; } >"$C/many-headers"
deep=$(head -c 100000 /dev/zero | tr '\0' '[')
printf 'POST /systemstate/configuration HTTP/1.1\r\nContent-Length: %d\r\n\r\n%s' "${#deep}" "$deep" >"$C/deep-body"
printf 'GET /syst\xff\xfeem HTTP/1.1\r\nX-Request-Id: \xc3\x28\r\n\r\n' >"$C/bad-utf8"
printf 'POST /systemstate/configuration HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n' >"$C/bogus-chunk"
printf 'GET /systemstate\x00 HTTP/1.1\r\n\r\n' >"$C/nul"
cp "$C/state/$CFG_NAME" "$C/before"
for input in long-line many-headers deep-body bad-utf8 bogus-chunk nul; do
  CASE=hostile-$input
  run <"$C/$input"
  one_response
  status_is "[45]"
done
same_file "$C/before" "$C/state/$CFG_NAME"

# --- commands that misbehave: the collection answers as far as the facts allow ---
new_case loud-commands
head -c 5000000 /dev/zero | tr '\0' x >"$C/fake/who_-b.out"
answer "last -w -25" "" 1 "last: cannot open /var/log/wtmp"
answer "last reboot -1 -F" "" 1
answer "cat /proc/uptime" "77.10 1.00"
request "$GET_COLLECTION"
one_response
status_is "200 OK"
grep -q '"systemUptime": 77' "$C/out" && ! grep -q startupStatus "$C/out" && ok || bad "loud commands" "$(head -c 600 "$C/out")"

new_case missing-commands
answer "cat /proc/uptime" "5.00 1.00"
rm "$C/bin/who" "$C/bin/last" "$C/bin/uptime"
ln -s "$(command -v bash)" "$C/bin/bash"
touch "$C/isolated-path"
request "$GET_COLLECTION"
one_response
status_is "200 OK"
grep -q '"systemUptime": 5' "$C/out" && ok || bad "missing commands" "$(head -c 600 "$C/out")"
expect_err_has "command last -10 execution failed due to"

finish
