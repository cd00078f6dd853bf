#!/bin/bash
# What the plugin's commands get of the caller: a hostile environment, an open descriptor or an
# ignored signal changes no answer and reaches no child; a command that hangs, leaves a process
# behind or floods its output is stopped, and nothing it started outlives the answer.
# Usage: children_test.sh PLUGIN [EMULATOR...]
set -u
shopt -s lastpipe
PLUGIN=$1
shift
EMU="$*"
source "$(dirname "$0")/lib.sh"

GET_COLLECTION='GET /systemstate HTTP/1.1\r\nX-Request-Id: c\r\n\r\n'

# real_command NAME: the case's NAME moves aside to $C/real, so that a script can stand in front of it.
real_command() {
  mkdir -p "$C/real"
  mv "$C/bin/$1" "$C/real/$1"
}

# A `who` that records what it was given, then answers as the fake commands do.
probe_case() {
  new_case "$1"
  usual_facts
  sessions "alice pts/0 2024-03-09T14:05:07"
  real_command who
  cat >"$C/bin/who" <<SH
#!/bin/bash
env >"\$FAKE_DIR/who.env"
[ -e /proc/\$\$/fd/9 ] && echo "descriptor 9 open" >>"\$FAKE_DIR/who.leaks"
grep -q '^SigIgn:.*[13579bdf]...\$' /proc/self/status && echo "SIGPIPE ignored" >>"\$FAKE_DIR/who.leaks"
exec "$C/real/who" "\$@"
SH
  chmod +x "$C/bin/who"
  # Whatever a hook runs leaves this mark and a boot time of its own.
  printf '#!/bin/sh\ntouch %s/hooked\necho "         system boot  1999-01-01 00:00"\n' "$C" >"$C/hook.sh"
  chmod +x "$C/hook.sh"
  cp "$C/hook.sh" "$C/state/bash"
}

# hostile VAR=VALUE...: the collection with those variables set for the plugin alone.
hostile() {
  (cd "$C/state" && TZ=UTC unshare -m --propagation private bash "$E2E_DIR/sandbox.sh" "$C" \
    env "$@" $EMU "$PLUGIN" "$C/state/$CFG_NAME" "$C/state/log" >"$C/out" 2>"$C/err") < <(printf '%b' "$GET_COLLECTION")
}

probe_case baseline
request "$GET_COLLECTION"
masked_out >"$WORK/baseline.out"
grep -q '"lastBootUpTimeUTC": "2024-03-09T14:00:00Z"' "$WORK/baseline.out" && ok || bad "baseline" "$(cat "$WORK/baseline.out")"

rows=("BASH_ENV=HOOK" "ENV=HOOK" "BASH_FUNC_who%%=() { HOOK; }" "SHELLOPTS=xtrace PS4=\$(HOOK)"
  "BASHOPTS=xpg_echo" "CDPATH=/tmp" "GLOBIGNORE=*" "LD_PRELOAD=CASE/missing.so" "LD_LIBRARY_PATH=CASE"
  "PATH=:CASE/bin:$PATH" "descriptor 9" "SIGPIPE ignored")
for i in "${!rows[@]}"; do
  row=${rows[i]}
  probe_case "hostile-$i"
  CASE="hostile $row"
  assignments=()
  case $row in
    "descriptor 9") exec 9<"$C/group" ;;
    "SIGPIPE ignored") trap '' PIPE ;;
    "SHELLOPTS"*) assignments=(SHELLOPTS=xtrace "PS4=\$($C/hook.sh)") ;;
    *)
      a=${row//HOOK/$C/hook.sh}
      assignments=("${a//CASE/$C}")
      ;;
  esac
  (hostile "${assignments[@]}")
  exec 9<&-
  trap - PIPE
  masked_out | cmp -s - "$WORK/baseline.out" && ok || bad "answer differs" "$(diff "$WORK/baseline.out" <(masked_out))"
  [ ! -e "$C/hooked" ] && ok || bad "a hook of the caller ran"
  [ ! -e "$C/fake/who.leaks" ] && ok || bad "$(cat "$C/fake/who.leaks")"
  leaked=$(grep -E '^(BASH_ENV|ENV|BASH_FUNC_[^=]*|SHELLOPTS|BASHOPTS|CDPATH|GLOBIGNORE|PS4|LD_[A-Z_]*|LANG|LANGUAGE|LC_[A-Z]*)=' \
    "$C/fake/who.env" | grep -v '^LC_ALL=C.UTF-8$')
  [ -z "$leaked" ] && ok || bad "the child got: $leaked"
  grep -q '^PATH=[^:.]' "$C/fake/who.env" && ! grep -q '^PATH=.*::' "$C/fake/who.env" && ok ||
    bad "the child's search path" "$(grep ^PATH= "$C/fake/who.env")"
done

# --- commands that hang, leave a process behind or flood their output ---
# left_running: the processes the case's commands recorded in $C/pids that still run.
left_running() {
  local pid state
  for pid in $(cat "$C/pids" 2>/dev/null); do
    state=$(ps -o stat= -p "$pid" 2>/dev/null)
    [ -n "$state" ] && [ "${state:0:1}" != Z ] && echo "$pid"
  done
}
# command_script NAME TEXT: the case's NAME runs TEXT, then answers as the fake commands do.
command_script() {
  real_command "$1"
  printf '#!/bin/bash\n%s\nexec "%s" "$@"\n' "$2" "$C/real/$1" >"$C/bin/$1"
  chmod +x "$C/bin/$1"
}

new_case hangs
answer "cat /proc/uptime" "" 1
command_script uptime "echo \$\$ >>$C/pids; exec sleep 60"
t0=$(date +%s)
request 'GET /systemstate/uptime HTTP/1.1\r\nX-Request-Id: u\r\n\r\n'
took=$(($(date +%s) - t0))
# The limit is 10 s; the margin covers a slow emulator, not a command waited for to its end.
((took < 25)) && ok || bad "the answer took $took s"
grep -q '^HTTP/1.1 500 ' "$C/out" && grep -qF 'failed to collect uptime, error : command "bash -c uptime -s" killed: still running after the time limit of 10 s' "$C/out" &&
  ok || bad "the uptime route's answer" "$(head -c 600 "$C/out")"
[ -z "$(left_running)" ] && ok || bad "still running: $(left_running)"

new_case leaves-a-process
usual_facts
command_script who "sleep 60 & echo \$! >>$C/pids"
t0=$(date +%s)
request "$GET_COLLECTION"
took=$(($(date +%s) - t0))
((took < 10)) && ok || bad "the answer waited $took s for a process left behind"
grep -q '"lastBootUpTimeUTC": "2024-03-09T14:00:00Z"' "$C/out" && ok || bad "who -b not read" "$(cat "$C/out")"
[ -z "$(left_running)" ] && ok || bad "still running: $(left_running)"

new_case floods
usual_facts
truncate -s 1G "$C/fake/who_-b.out"
answer "last reboot -1 -F" "reboot   system boot  6.1.0-18-armmp   Sat Mar  9 14:00:07 2024   still running"
request "$GET_COLLECTION"
grep -q '^HTTP/1.1 200 OK' "$C/out" && grep -q '"lastBootUpTimeUTC": "2024-03-09T14:00:07Z"' "$C/out" && ok ||
  bad "no fallback to last" "$(head -c 600 "$C/out")"

finish
