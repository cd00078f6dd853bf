#!/usr/bin/env bash
# Writes the orders in which the Release links place functions: those that the answers of
# bench/instructions.sh run come first, grouped by the set of answers that run them, so that an
# answer touches a few adjacent pages of code instead of pages all over the binary.
# cmake/link_order.txt is made from the device binary (32-bit ARM), traced under qemu-arm;
# cmake/link_order_host.txt from the host binary's callgrind profiles, for the host link, which
# spells many of those functions differently. Each link fails when more than 5 % of its list is
# missing from it (cmake/link_order_check.sh). Run it after changes that move much work to other
# functions. Usage: scripts/link_order.sh
set -euo pipefail
export LC_ALL=C  # the same order on every machine
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build/armhf" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/armhf" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null
cmake -S . -B "$build/release" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
cmake --build "$build/release" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null
profiles=$(mktemp -d /tmp/ss-order.XXXXXX)
trap 'rm -rf "$profiles"' EXIT
TRACE_DIR=$profiles bench/instructions.sh "$build/armhf/src/main/systemstate_agent_plugin" >/dev/null
PROFILE_DIR=$profiles bench/instructions.sh "$build/release/src/main/systemstate_agent_plugin" >/dev/null

# The functions each answer ran, one "NAME ANSWER" line each, into the order: by the number of
# answers that ran them (most first), then by which.
order() {
  awk '{ if (!seen[$1, $2]++) ran[$1] = ran[$1] $2 "," }
    END { for (f in ran) { n = split(ran[f], s, ",") - 1; printf "%02d %s %s\n", 99 - n, ran[f], f } }' |
    sort -k1,1 -k2,2 -k3,3 | awk '!done[$3]++ {print $3}'
}
# qemu writes "Trace N: HOST [FLAGS/PC/...] SYMBOL" for each block it runs.
for t in "$profiles"/*.trace; do
  awk -v a="$(basename "$t")" '/^Trace / && NF >= 5 {print $5, a}' "$t"
done | order >cmake/link_order.txt
# Callgrind names a function once per file, "fn=(ID) NAME", and then by "fn=(ID)" alone; "cfn=" lines
# name callees the same way. Every function with costs of its own ran in that answer.
for p in "$profiles"/*.cg; do
  awk -v a="$(basename "$p")" '
    match($0, /^c?fn=\([0-9]+\)/) {
      id = substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)
      rest = substr($0, RLENGTH + 2)
      if (rest != "") name[id] = rest
      f = name[id]
      sub(/\047[0-9]+$/, "", f)  # the recursion level callgrind may add
      if ($0 ~ /^fn=/ && f !~ /^0x/ && f !~ / / && f != "") print f, a  # else no symbol, or none of the program
    }' "$p"
done | order >cmake/link_order_host.txt
echo "cmake/link_order.txt: $(wc -l <cmake/link_order.txt) functions, cmake/link_order_host.txt: $(wc -l <cmake/link_order_host.txt)"
