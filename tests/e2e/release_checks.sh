#!/bin/bash
# Checks that sanitizer builds cannot make: peak resident memory of the static Release binary
# within a bound for hostile requests, and one collection clean under valgrind's memcheck, run on
# an optimised dynamically linked build (memcheck cannot follow the allocator of a static one).
# Usage: release_checks.sh STATIC_PLUGIN DYNAMIC_PLUGIN
set -u
shopt -s lastpipe
PLUGIN=$(realpath "$2")
EMU=""
source "$(dirname "$0")/lib.sh"
# Peak resident memory allowed for any single hostile request: the largest body (1 MiB) is held
# while it is read and parsed, about 4.2 MiB in all here; the frames of the error answers come from
# the table inside the binary.
BOUND_KIB=8192

new_case memcheck
usual_facts
sessions "alice pts/0 2024-03-09T14:05:07" "bob pts/1 2024-03-09T14:10:00"
EMU="valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite"
printf 'GET /systemstate HTTP/1.1\r\nX-Request-Id: m\r\n\r\n' | run
EMU=""
[ "$(<"$C/rc")" == 0 ] && grep -q '^HTTP/1.1 200 OK' "$C/out" && ok || bad "memcheck" "$(grep -v '^[0-9]' "$C/err" | head -40)"

PLUGIN=$(realpath "$1")
new_case memory
long=$(head -c 2000000 /dev/zero | tr '\0' a)
deep=$(head -c 1000000 /dev/zero | tr '\0' '[')
printf 'GET /%s HTTP/1.1\r\n\r\n' "$long" >"$C/long-line"
printf 'POST /systemstate/configuration HTTP/1.1\r\nContent-Length: %d\r\n\r\n%s' "${#deep}" "$deep" >"$C/deep-body"
{ printf 'GET /systemstate HTTP/1.1\r\n'; for i in $(seq 1 20000); do printf 'X-H%d: v\r\n' "$i"; done; printf '\r\n'; } >"$C/many-headers"
{ printf 'POST /systemstate/configuration HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n'; for i in $(seq 1 3000); do printf '400\r\n%01024d\r\n' 0; done; printf '0\r\n\r\n'; } >"$C/huge-chunked"
for input in long-line deep-body many-headers huge-chunked; do
  CASE=memory-$input
  EMU="/usr/bin/time -f %M -o $C/rss-$input"
  run <"$C/$input"
  EMU=""
  rss=$(tail -1 "$C/rss-$input")
  [ "$rss" -le $BOUND_KIB ] && grep -q '^HTTP/1.1 [45]' "$C/out" && ok || bad "peak $rss KiB (bound $BOUND_KIB)" "$(head -c 300 "$C/out")"
done

# A command that prints 1 GB is stopped at its output limit; the boot time then comes from `last`.
new_case memory-loud-command
usual_facts
truncate -s 1G "$C/fake/who_-b.out"
EMU="/usr/bin/time -f %M -o $C/rss"
printf 'GET /systemstate HTTP/1.1\r\n\r\n' | run
EMU=""
rss=$(tail -1 "$C/rss")
[ "$rss" -le $BOUND_KIB ] && grep -q '^HTTP/1.1 200 OK' "$C/out" && ok || bad "peak $rss KiB (bound $BOUND_KIB)" "$(head -c 300 "$C/out")"

finish
