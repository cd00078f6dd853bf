#!/usr/bin/env bash
# Writes cmake/link_order.txt, the order in which the Release links place functions: those that the
# answers of bench/instructions.sh run on the device binary (32-bit ARM, traced under qemu-arm) come
# first, grouped by the set of answers that run them, so that an answer touches a few adjacent pages
# of code instead of pages all over the binary. Only names that both links define are kept (the
# host link, which the benchmarks measure, spells some of the others differently): each link
# checks that no more than 5 % of the list is missing from it (cmake/link_order_check.sh). Run it
# after changes that move much work to other functions. Usage: scripts/link_order.sh
set -euo pipefail
export LC_ALL=C  # the same order on every machine
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build/armhf" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/armhf" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null
cmake -S . -B "$build/release" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
cmake --build "$build/release" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null
traces=$(mktemp -d /tmp/ss-order.XXXXXX)
trap 'rm -rf "$traces"' EXIT
TRACE_DIR=$traces bench/instructions.sh "$build/armhf/src/main/systemstate_agent_plugin" >/dev/null
nm --defined-only "$build/release/src/main/systemstate_agent_plugin" | awk '{print $3}' | sort -u >"$traces/host.names"

# qemu writes "Trace N: HOST [FLAGS/PC/...] SYMBOL" for each block it runs; every function with a
# block ran in that answer.
awk '
  FNR == 1 { answer++ }
  /^Trace / && NF >= 5 && !marked[answer, $5]++ { ran[$5] = ran[$5] answer "," }
  END {
    for (f in ran) {
      n = split(ran[f], seen, ",") - 1
      printf "%02d %s %s\n", 99 - n, ran[f], f
    }
  }' "$traces"/*.trace | sort -k1,1 -k2,2 -k3,3 | awk '!done[$3]++ {print $3}' >"$traces/device.order"
awk 'NR == FNR { host[$0] = 1; next } host[$0]' "$traces/host.names" "$traces/device.order" >cmake/link_order.txt
echo "cmake/link_order.txt: $(wc -l <cmake/link_order.txt) of the $(wc -l <"$traces/device.order") functions the device ran"
