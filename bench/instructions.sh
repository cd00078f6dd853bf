#!/usr/bin/env bash
# Instruction counts of the plugin's own process (children not traced, callgrind) for the Version
# command, a 404 answer, a full collection with 8 sessions that reports a change, the same
# collection unchanged (204), the first collection on a device (no checksum file yet, so the error
# that says so is rendered with its stack frame), an unreadable request and an update with a
# malformed body (500 answers with the frames of their coded errors), all with fixed fake command
# outputs so that the figures repeat. PROFILE_DIR and TRACE_DIR: see bench/measure.sh.
# Usage: instructions.sh PLUGIN [--check|--write]
#   --check  compare with bench/instructions.txt; fail when a figure grew by more than 20 % or
#            an answer takes more than 1.5 M instructions
#   --write  store the figures in bench/instructions.txt
set -euo pipefail
PLUGIN=$(realpath "$1")
mode=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/measure.sh"

eight_sessions() {
  local s=() i
  for i in 0 1 2 3 4 5 6 7; do s+=("user$i pts/$i 2024-03-09T14:0$i:00"); done
  sessions "${s[@]}"
  printf 'sudo:x:27:user1,user5\n' >"$C/group"
}

new_case version
version=$(measure version run Version </dev/null)
new_case not-found
not_found=$(measure not_found request 'GET /nowhere HTTP/1.1\r\nX-Request-Id: b\r\n\r\n')
new_case collection
usual_facts
sessions "user0 pts/0 2024-03-09T14:00:00"
request 'GET /systemstate HTTP/1.1\r\nX-Request-Id: b\r\n\r\n'
eight_sessions
collection=$(measure collection request 'GET /systemstate HTTP/1.1\r\nX-Request-Id: b\r\n\r\n')
unchanged=$(measure unchanged request 'GET /systemstate HTTP/1.1\r\nX-Request-Id: b\r\n\r\n')
grep -q '^HTTP/1.1 204 ' "$C/out" || { echo "the unchanged collection did not answer 204" >&2; exit 1; }
new_case first-collection
usual_facts
eight_sessions
first_collection=$(measure first_collection request 'GET /systemstate HTTP/1.1\r\nX-Request-Id: b\r\n\r\n')
unreadable=$(error_answer unreadable "$unreadable_request")
malformed_update=$(error_answer malformed_update "$malformed_update_request")

figures=$(printf '%s %s\n' version "$version" not_found "$not_found" collection "$collection" unchanged "$unchanged" \
  first_collection "$first_collection" unreadable "$unreadable" malformed_update "$malformed_update")
printf '%s\n' "$figures"
case "$mode" in
  --write) printf '%s\n' "$figures" >"$here/instructions.txt" ;;
  --check)
    status=0
    while read -r name base; do
      now=$(awk -v n="$name" '$1 == n {print $2}' <<<"$figures")
      if [ -z "$now" ] || [ "$now" -gt $((base * 12 / 10)) ]; then
        echo "instruction count of $name grew: $now, stored $base (limit +20 %)"
        status=1
      elif [ "$now" -gt 1500000 ]; then
        echo "instruction count of $name: $now, more than 1,500,000"
        status=1
      fi
    done <"$here/instructions.txt"
    [ $status -eq 0 ] && echo "instruction counts within 20 % of bench/instructions.txt and 1.5 M"
    exit $status
    ;;
esac
