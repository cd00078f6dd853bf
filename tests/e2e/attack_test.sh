#!/bin/bash
# A user without privileges attacks the folder of the plugin's files while the plugin runs as
# root: links, FIFOs, devices, folders and huge files at each name the plugin opens, and a lock
# held forever. Every request gets one answer, normal or coded, in bounded time, and nothing
# outside the folder is read into the answer, created or changed.
# Usage: attack_test.sh PLUGIN [EMULATOR...]
set -u
shopt -s lastpipe
PLUGIN=$1
shift
# Every run is bounded: a plugin that hangs is killed, and its case fails.
EMU="timeout 60 $*"
source "$(dirname "$0")/lib.sh"

if ! command -v setpriv >/dev/null; then
  echo "skipped: setpriv is missing"
  exit 77
fi
ATTACKER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
chmod 0711 "$WORK"  # the attacker may pass through the case folders, not list them

GET='GET /systemstate HTTP/1.1\r\nX-Request-Id: g\r\n\r\n'
UPDATE='{"logLevel":"DEBUG"}'
POST="POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: u\r\nContent-Length: ${#UPDATE}\r\n\r\n$UPDATE"
# Each name the plugin opens, creates or locks in its folder.
NAMES=("$CFG_NAME" "$SUM_NAME" "$CFG_NAME.lock" "$SUM_NAME.lock" ".$CFG_NAME.tmp" ".$SUM_NAME.tmp")

# Every entry below $1 with type, mode, owner, size and link target, and every file's digest.
listing() {
  find "$1" -printf '%P %y %m %U %s %l\n' | sort
  find "$1" -type f -exec md5sum {} + | sort
}

# A case folder $C whose state folder has mode $1, and a private folder $P beside it (0700)
# holding a root-only file.
attack_case() {
  new_case "$2"
  usual_facts
  P=$C/private
  mkdir -m 0700 "$P"
  echo "root only" >"$P/victim"
  chmod "$1" "$C/state"
}

# plant AS PATH KIND: puts a KIND at PATH, as the attacker or as root.
plant() {
  local who=()
  [ "$1" == attacker ] && who=("${ATTACKER[@]}")
  rm -f "$2"
  case $3 in
    link) "${who[@]}" ln -s "$P/victim" "$2" ;;
    dangling) "${who[@]}" ln -s "$P/missing" "$2" ;;
    fifo) "${who[@]}" mkfifo "$2" ;;
    zero) "${who[@]}" ln -s /dev/zero "$2" ;;
    folder) "${who[@]}" mkdir "$2" ;;
    sparse) "${who[@]}" truncate -s 1G "$2" ;;
  esac
}

# One response, exit status 0, and either a normal answer or an error answer with its code.
answered() {
  local status
  status=$(head -n 1 "$C/out")
  if [ "$(grep -c '^HTTP/1.1 ' "$C/out")" != 1 ] || [ "$(<"$C/rc")" != 0 ]; then
    bad "not exactly one response with status 0 (rc $(<"$C/rc"))" "$(head -c 600 "$C/out")"
  elif [[ $status == "HTTP/1.1 200 OK"* || $status == "HTTP/1.1 204"* ]] ||
    grep -q '^Orvanta-Plugin-Error-Code: [A-Za-z]' "$C/out"; then
    ok
  else
    bad "neither a normal answer nor a coded error" "$(head -c 600 "$C/out")"
  fi
  if grep -q "root only" "$C/out" "$C/err"; then bad "the private file was read into the answer"; else ok; fi
}

unchanged_outside() {
  listing "$P" | diff "$C/before" - >"$C/diff" && ok || bad "the private folder changed" "$(cat "$C/diff")"
}

# attack MODE WHO NAME KIND ROUTE: WHO plants a KIND at NAME in a state folder of MODE, and the
# plugin answers ROUTE.
attack() {
  attack_case "$1" "$1-$3-$4-$5"
  plant "$2" "$C/state/$3" "$4"
  listing "$P" >"$C/before"
  request "${!5}"
  answered
  unchanged_outside
}

# --- the attacker's own plants in folders everyone may write ---
for mode in 0777 1777; do
  for name in "${NAMES[@]}"; do
    for kind in link dangling fifo zero folder; do
      for route in GET POST; do attack "$mode" attacker "$name" "$kind" "$route"; done
    done
  done
done

# --- root's own folder: what is there was put there by root; a link of root's is followed ---
for name in "${NAMES[@]}"; do
  for kind in fifo zero folder; do
    for route in GET POST; do attack 0755 root "$name" "$kind" "$route"; done
  done
done

new_case trusted-link
usual_facts
mkdir -m 0755 "$C/real"
mv "$C/state/$CFG_NAME" "$C/real/$CFG_NAME"
ln -s "$C/real/$CFG_NAME" "$C/state/$CFG_NAME"
request "$GET"
head -n 1 "$C/out" | grep -q "^HTTP/1.1 200 OK" && ok || bad "collection through a trusted link" "$(head -c 600 "$C/out")"
request "$POST"
head -n 1 "$C/out" | grep -q "^HTTP/1.1 200 OK" && ok || bad "update through a trusted link" "$(head -c 600 "$C/out")"
grep -q '"logLevel": "DEBUG"' "$C/real/$CFG_NAME" && [ -L "$C/state/$CFG_NAME" ] && ok ||
  bad "the update did not reach the link's target" "$(ls -la "$C/state" "$C/real")"

# --- a checksum file of 1 GiB that takes no room ---
for mode in 0777 1777; do
  attack_case "$mode" "$mode-sparse-checksum"
  plant attacker "$C/state/$SUM_NAME" sparse
  listing "$P" >"$C/before"
  request "$GET"
  answered
  head -n 1 "$C/out" | grep -q "^HTTP/1.1 200 OK" && ok || bad "collection over a huge checksum file"
  expect_err_has "file larger than 1048576 bytes"
done

# --- a lock held by the attacker: the update ends with a coded error, the collection reports
# its record without the change detection. (0777: in a sticky folder the kernel may refuse root
# the attacker's file outright.) ---
for route in GET POST; do
  attack_case 0777 "held-lock-$route"
  lock=$C/state/$CFG_NAME.lock
  [ "$route" == GET ] && lock=$C/state/$SUM_NAME.lock
  "${ATTACKER[@]}" touch "$lock"
  "${ATTACKER[@]}" bash -c 'exec 9>>"$1"; flock -x 9; exec sleep 600' - "$lock" &
  holder=$!
  for _ in $(seq 100); do flock -n "$lock" true || break; sleep 0.05; done
  listing "$P" >"$C/before"
  request "${!route}"
  kill "$holder"
  wait "$holder" 2>/dev/null
  answered
  unchanged_outside
  if [ "$route" == GET ]; then
    head -n 1 "$C/out" | grep -q "^HTTP/1.1 200 OK" && ok || bad "collection beside a held lock" "$(head -c 600 "$C/out")"
  else
    grep -q '^Orvanta-Plugin-Error-Code: ErrJSONFileCreateError' "$C/out" &&
      grep -q "timed out waiting for another process to release it" "$C/out" && ok ||
      bad "update beside a held lock" "$(head -c 1000 "$C/out")"
  fi
done

finish
