#!/usr/bin/env bash
# Writes cmake/link_order.txt, the order in which the Release link places functions: those that the
# answers of bench/instructions.sh run come first, grouped by the set of answers that run them, so
# that an answer touches a few adjacent pages of code instead of pages all over the binary. Run it
# after changes that move much work to other functions; a stale order only costs memory, never
# correctness. Usage: scripts/link_order.sh
set -euo pipefail
export LC_ALL=C  # the same order on every machine
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build/release" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
cmake --build "$build/release" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null
profiles=$(mktemp -d /tmp/ss-order.XXXXXX)
trap 'rm -rf "$profiles"' EXIT
PROFILE_DIR=$profiles bench/instructions.sh "$build/release/src/main/systemstate_agent_plugin" >/dev/null

# Callgrind names a function once per file, "fn=(ID) NAME", and then by "fn=(ID)" alone; "cfn=" lines
# name callees the same way. Every function with costs of its own ran in that answer.
awk '
  FNR == 1 { answer++ }
  match($0, /^c?fn=\([0-9]+\)/) {
    id = substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)
    rest = substr($0, RLENGTH + 2)
    if (rest != "") name[answer, id] = rest
    f = name[answer, id]
    sub(/\047[0-9]+$/, "", f)  # the recursion level callgrind may add
    if ($0 ~ /^fn=/ && !marked[answer, f]++) ran[f] = ran[f] answer ","
  }
  END {
    for (f in ran) {
      if (f ~ /^0x/ || f ~ / / || f == "") continue  # no symbol, or none of the program
      n = split(ran[f], seen, ",") - 1
      printf "%02d %s %s\n", 99 - n, ran[f], f
    }
  }' "$profiles"/*.cg | sort -k1,1 -k2,2 -k3,3 | awk '!done[$3]++ {print $3}' >cmake/link_order.txt
echo "cmake/link_order.txt: $(wc -l <cmake/link_order.txt) functions"
