# Helpers of the end-to-end tests: one folder per case with its fixtures, the plugin run once in a
# private mount namespace with the request on standard input, and exact comparisons.
# Needs PLUGIN (the binary) and EMU (an emulator command line, or empty) from the caller. The
# cases mount file systems in a namespace of their own, which only root may: for anyone else the
# script stops with exit status 77, which ctest counts as skipped.

if [ "$(id -u)" != 0 ]; then
  echo "skipped: the end-to-end cases need root"
  exit 77
fi

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The configuration file and the checksum file the plugin keeps beside it.
CFG_NAME=systemstate_agent_plugin_cfg.json
SUM_NAME=platform_systemstate_checksum_cfg.json
EXAMPLE_CFG=$E2E_DIR/../../examples/$CFG_NAME
# The emulator by its absolute path: cases with an isolated PATH still find it.
if [ -n "${EMU:-}" ]; then
  read -r emu_program emu_args <<<"$EMU"
  EMU="$(command -v "$emu_program") ${emu_args:-}"
fi
WORK=$(mktemp -d /tmp/ss-e2e.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
passed=0
failed=0

# new_case NAME: a fresh case folder $C with the example configuration in $C/state.
new_case() {
  C=$WORK/$1
  CASE=$1
  mkdir -p "$C/state" "$C/fake" "$C/bin"
  for cmd in who last uptime cat; do ln -s "$E2E_DIR/fake-command" "$C/bin/$cmd"; done
  cp "$EXAMPLE_CFG" "$C/state/$CFG_NAME"
  printf 'root:x:0:\nsudo:x:27:\n' >"$C/group"
}

# answer "COMMAND LINE" TEXT [RC [STDERR]]: what the fake command prints for that line.
answer() {
  local key=${1// /_}
  key=${key//\//_}
  printf '%s' "$2" >"$C/fake/$key.out"
  [ -n "${3:-}" ] && printf '%s' "$3" >"$C/fake/$key.rc"
  [ -n "${4:-}" ] && printf '%s' "$4" >"$C/fake/$key.err"
  return 0
}

# sessions "USER LINE YYYY-MM-DDTHH:MM:SS" ...: the login records of /var/run/utmp.
sessions() {
  local s user line at pid=1000
  for s in "$@"; do
    read -r user line at <<<"$s"
    printf '[7] [%05d] [%-4.4s] [%-32s] [%-32s] [%-256s] [%-15s] [%s,000000+00:00]\n' \
      $((pid++)) "${line#pts/}" "$user" "$line" "10.0.0.1" "10.0.0.1" "$at"
  done | utmpdump -r >"$C/utmp" 2>/dev/null
}

# The usual facts: boot time, login history and uptime counter.
usual_facts() {
  answer "who -b" "         system boot  2024-03-09 14:00"
  answer "last -w -25" $'alice    pts/0        10.0.0.1         Sat Mar  9 14:05   still logged in\nreboot   system boot  6.1.0-18-armmp   Sat Mar  9 14:00   still running\n\nwtmp begins Sat Mar  9 14:00:01 2024'
  answer "cat /proc/uptime" "350.75 1200.50"
}

# run [ARGS...] with the request on standard input: $C/out, $C/err and $C/rc. Without ARGS the
# plugin gets the case's configuration and log file paths.
run() {
  local args=("$@")
  ((${#args[@]})) || args=("$C/state/$CFG_NAME" "$C/state/plugin.log")
  (cd "$C/state" && TZ=UTC unshare -m --propagation private bash "$E2E_DIR/sandbox.sh" "$C" \
    $EMU "$PLUGIN" "${args[@]}" >"$C/out" 2>"$C/err")
  echo $? >"$C/rc"
}

# request TEXT: runs the plugin with TEXT (backslash escapes such as \r\n interpreted, nothing
# else) on standard input.
request() { printf '%b' "$1" | run; }

# response_head STATUS [HEADER...]: the head of an answer as the plugin writes it: the status line,
# "Connection: close", the given header lines (in the plugin's sorted order) and the empty line.
response_head() {
  printf 'HTTP/1.1 %s\r\nConnection: close\r\n' "$1"
  shift
  (($#)) && printf '%s\r\n' "$@"
  printf '\r\n'
}

ok() { passed=$((passed + 1)); }
bad() {
  failed=$((failed + 1))
  printf 'FAIL %s: %s\n' "$CASE" "$1"
  [ -n "${2:-}" ] && printf '%s\n' "$2"
  return 0
}

# The response with the creation time masked, so that it compares exactly.
masked_out() { sed -E 's/"createTimeUTC": "[^"]*"/"createTimeUTC": "<now>"/' "$C/out"; }

# expect_out: standard output equals the text on standard input, byte for byte.
expect_out() {
  local want
  want=$(cat; echo x)
  local got
  got=$(masked_out; echo x)
  if [ "$got" == "$want" ]; then ok; else bad "response differs" "$(diff <(printf '%s' "${want%x}") <(printf '%s' "${got%x}") | cat -A | head -40)"; fi
}

expect_rc() { [ "$(<"$C/rc")" == "$1" ] && ok || bad "exit status $(<"$C/rc"), want $1"; }
expect_err_has() { grep -qF -- "$1" "$C/err" && ok || bad "standard error lacks: $1" "$(head -c 2000 "$C/err")"; }
expect_file() {
  local want
  want=$(cat; echo x)
  local got
  got=$(cat "$1"; echo x)
  [ "$got" == "$want" ] && ok || bad "file $1 differs" "$(diff <(printf '%s' "${want%x}") <(printf '%s' "${got%x}") | head -30)"
}
expect_no_file() { [ ! -e "$1" ] && ok || bad "file $1 exists"; }

finish() {
  printf '%d passed, %d failed\n' "$passed" "$failed"
  [ "$failed" -eq 0 ]
}
