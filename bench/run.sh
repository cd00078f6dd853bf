#!/usr/bin/env bash
# The performance table: overhead over the floor of the commands the plugin must run, the
# plugin's own instruction counts, its peak resident memory and the size of the ARM binary; then
# what hardening costs in the last three. Builds the static Release binaries (host and armhf,
# hardened and not) if needed. Usage: bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build/release" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
cmake --build "$build/release" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null 2>&1
# The device tree of ./test.sh (Release, static), reused when present.
cmake -S . -B "$build/armhf" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/armhf" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null 2>&1
plugin=$(realpath "$build/release/src/main/systemstate_agent_plugin")
arm=$(realpath "$build/armhf/src/main/systemstate_agent_plugin")

bench=$(mktemp -d /tmp/ss-bench.XXXXXX)
trap 'rm -rf "$bench"' EXIT
g++ -O2 -static -std=c++20 -o "$bench/floor" bench/floor_driver.cpp

# 1. Overhead ratio: real commands on this machine, 8 fixed sessions; the checksum is in place, so
# each run is the usual unchanged collection. The floor runs the same command lines the plugin ran.
mkdir -p "$bench/case/state" "$bench/case/fake" "$bench/case/bin"
cp examples/systemstate_agent_plugin_cfg.json "$bench/case/state/"
s=()
for i in 0 1 2 3 4 5 6 7; do s+=("$(printf '[7] [%05d] [%-4.4s] [%-32s] [%-32s] [%-256s] [%-15s] [2024-03-09T14:0%d:00,000000+00:00]' \
  $((1000 + i)) "$i" "user$i" "pts/$i" 10.0.0.1 10.0.0.1 "$i")"); done
printf '%s\n' "${s[@]}" | utmpdump -r >"$bench/case/utmp" 2>/dev/null
printf 'sudo:x:27:user1,user5\n' >"$bench/case/group"
printf 'GET /systemstate HTTP/1.1\r\nX-Request-Id: bench\r\n\r\n' >"$bench/request"
sandbox="unshare -m --propagation private bash $PWD/tests/e2e/sandbox.sh $bench/case"
cfg=$bench/case/state/systemstate_agent_plugin_cfg.json
$sandbox "$plugin" "$cfg" "$bench/log" <"$bench/request" >/dev/null 2>&1
# Which command lines does the plugin run here? Shims that record and pass on tell, once.
mkdir -p "$bench/shims"
for cmd in who last uptime cat; do
  printf '#!/bin/bash\nprintf "%%s\\n" "%s${*:+ $*}" >>%s\nexec /usr/bin/%s "$@"\n' "$cmd" "$bench/lines" "$cmd" >"$bench/shims/$cmd"
  chmod +x "$bench/shims/$cmd"
done
rm -f "$bench/case/bin"/*
cp "$bench/shims"/* "$bench/case/bin/"
$sandbox "$plugin" "$cfg" "$bench/log" <"$bench/request" >/dev/null 2>&1
rm -f "$bench/case/bin"/*
floor_args=""
while IFS= read -r l; do floor_args+=" '$l'"; done <"$bench/lines"

hyperfine --warmup 5 --runs 60 --export-json "$bench/hf.json" \
  "$sandbox $plugin $cfg $bench/log <$bench/request >/dev/null 2>&1" \
  "$sandbox $bench/floor$floor_args <$bench/request >/dev/null 2>&1" >"$bench/hf.txt" 2>&1
read -r plugin_ms floor_ms < <(grep -o '"mean": [0-9.e-]*' "$bench/hf.json" | awk '{printf "%s ", $2 * 1000} END {print ""}')
ratio=$(awk -v a="$plugin_ms" -v b="$floor_ms" 'BEGIN {printf "%.3f", a / b}')

# 2. Instruction counts of the plugin's own process.
counts=$(bench/instructions.sh "$plugin")
# What the update with a malformed body costs with the largest of a few damaged frame tables.
damaged_copies=30
bench/damaged_table.sh "$plugin" $damaged_copies >"$bench/damaged" 2>"$bench/damaged.log" ||
  grep -v '^copy ' "$bench/damaged.log" >&2
read -r _ damaged_intact damaged_largest damaged_ratio < <(grep '^malformed_update ' "$bench/damaged")

# 3. Peak resident memory of the plugin's own process. The figure a run reports is the largest of
# the process and its children, and a real shell is as large as the plugin: here the shell is a
# tiny stand-in answering from the fixed outputs of the end-to-end tests.
g++ -O2 -static -std=c++20 -o "$bench/fake-bash" bench/fake_shell.cpp
EMU=""
source tests/e2e/lib.sh
trap 'rm -rf "$bench" "$WORK"' EXIT
peak_rss() {
  local name=$1
  shift
  EMU="/usr/bin/time -f %M -o $C/rss"
  "$@"
  EMU=""
  tail -1 "$C/rss"
}
rss_case() {
  new_case "$1"
  usual_facts
  sessions "${s_lines[@]}"
  rm -f "$C/bin"/*
  ln -s "$bench/fake-bash" "$C/bin/bash"
  touch "$C/isolated-path"
}
s_lines=()
for i in 0 1 2 3 4 5 6 7; do s_lines+=("user$i pts/$i 2024-03-09T14:0$i:00"); done
# rss_figures NAME PLUGIN: peak memory of the first collection, a collection that reports a change,
# the same unchanged, an unreadable request and an update with a malformed body (KiB, in order).
rss_figures() {
  PLUGIN=$2
  rss_case "rss-$1"
  local first change unchanged unreadable malformed
  first=$(peak_rss first request 'GET /systemstate HTTP/1.1\r\n\r\n')
  sessions "user0 pts/0 2024-03-09T14:00:00"
  change=$(peak_rss change request 'GET /systemstate HTTP/1.1\r\n\r\n')
  unchanged=$(peak_rss unchanged request 'GET /systemstate HTTP/1.1\r\n\r\n')
  unreadable=$(peak_rss unreadable request 'GARBAGE\r\n\r\n')
  malformed=$(peak_rss malformed request 'POST /systemstate/configuration HTTP/1.1\r\nContent-Length: 1\r\n\r\n{')
  echo "$first $change $unchanged $unreadable $malformed"
}
read -r first_rss_kib rss_kib unchanged_rss_kib unreadable_rss_kib malformed_rss_kib < <(rss_figures hardened "$plugin")
# The rest run the hardened binary.
PLUGIN=$plugin
rss_case rss-loud
truncate -s 1G "$C/fake/who_-b.out"
loud_rss_kib=$(peak_rss loud request 'GET /systemstate HTTP/1.1\r\n\r\n')
# Hostile files: a checksum file of 1 GiB that takes no room, and a utmp of 100,000 records
# (larger than the namespace's /run holds, so it is written there by the case's own step).
rss_case rss-sparse
truncate -s 1G "$C/state/$SUM_NAME"
sparse_rss_kib=$(peak_rss sparse request 'GET /systemstate HTTP/1.1\r\n\r\n')
rss_case rss-utmp
cp "$C/utmp" "$C/utmp-big"
while (($(stat -c %s "$C/utmp-big") < 100000 * 384)); do cat "$C/utmp-big" "$C/utmp-big" >"$C/utmp-2" && mv "$C/utmp-2" "$C/utmp-big"; done
printf 'mount -o remount,size=64m /run\nhead -c %d "%s" >/run/utmp\n' $((100000 * 384)) "$C/utmp-big" >"$C/prepare"
utmp_rss_kib=$(peak_rss utmp request 'GET /systemstate HTTP/1.1\r\n\r\n')

# 4. What hardening (cmake/hardening.cmake) costs: the same figures of Release binaries built
# without it.
for tree in release armhf; do
  toolchain=()
  [ $tree = armhf ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake)
  cmake -S . -B "$build/$tree-unhardened" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF \
    -DSS_HARDEN=OFF >/dev/null
  cmake --build "$build/$tree-unhardened" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null 2>&1
done
unhardened_counts=$(bench/instructions.sh "$build/release-unhardened/src/main/systemstate_agent_plugin")
read -r -a hardened_rss <<<"$first_rss_kib $rss_kib $unchanged_rss_kib $unreadable_rss_kib $malformed_rss_kib"
read -r -a unhardened_rss < <(rss_figures unhardened "$(realpath "$build/release-unhardened/src/main/systemstate_agent_plugin")")
cmake --install "$build/armhf-unhardened" --prefix "$bench/arm-unhardened-root" >/dev/null

# 5. The ARM install tree as the package ships it, and the frame table inside the binary (the
# table's own size is the u32 at byte 56 of its section).
# Its size is the bytes of the files it installs: the folders' own sizes say nothing of the package.
cmake --install "$build/armhf" --prefix "$bench/arm-root" >/dev/null
tree_bytes() { find "$1" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }'; }
arm_size=$(tree_bytes "$bench/arm-root")
read -r table_offset table_reserved < <(readelf -SW "$arm" | sed 's/^ *\[ *[0-9]*\] *//' |
  awk '$1 == ".ss_frames" {print $4, $5}')
table_reserved=$((16#$table_reserved))
table_size=$(od -An -tu4 -j $((16#$table_offset + 56)) -N4 "$arm" | tr -d ' ')
mib() { awk -v s="$1" 'BEGIN {printf "%.2f", s / 1048576}'; }

# 6. What the link order gains: the same binaries linked again without it (and given their frame
# tables), the unreadable request and the collection that reports a change on each. The ARM figures
# come from qemu-arm: the instructions the device binary executes, and the emulator's peak, which
# holds the pages of the binary that the answer touches.
unordered() {
  local main=$1/src/main
  (cd "$main" && eval "$(sed -e 's#--symbol-ordering-file=[^ ]*#--symbol-ordering-file=/dev/null#' \
    -e "s# -o systemstate_agent_plugin # -o $2 #" CMakeFiles/systemstate_agent_plugin.dir/link.txt)")
  "$1/frame_table_tool" "$2"
}
unordered "$build/release" "$bench/host-unordered"
unordered "$build/armhf" "$bench/arm-unordered"
order_rows() {
  local label=$1 binary=$2 emu=$3 counts unreadable collection
  if [ -n "$emu" ]; then
    mkdir -p "$bench/traces"
    counts=$(TRACE_DIR=$bench/traces bench/instructions.sh "$binary")
  else
    counts=$(bench/instructions.sh "$binary")
  fi
  PLUGIN=$binary
  rss_case "rss-order-$label"
  sessions "user0 pts/0 2024-03-09T14:00:00"
  EMU=$emu
  request 'GET /systemstate HTTP/1.1\r\n\r\n'
  sessions "${s_lines[@]}"
  EMU="/usr/bin/time -f %M -o $C/rss $emu"
  request 'GET /systemstate HTTP/1.1\r\n\r\n'
  collection=$(tail -1 "$C/rss")
  request 'GARBAGE\r\n\r\n'
  unreadable=$(tail -1 "$C/rss")
  EMU=""
  printf '%s %s %s %s\n' "$(awk '$1 == "collection" {print $2}' <<<"$counts")" \
    "$(awk '$1 == "unreadable" {print $2}' <<<"$counts")" "$collection" "$unreadable"
}
read -r host_c host_u host_rc host_ru < <(order_rows host "$plugin" "")
read -r hostx_c hostx_u hostx_rc hostx_ru < <(order_rows host-unordered "$bench/host-unordered" "")
read -r arm_c arm_u arm_rc arm_ru < <(order_rows arm "$arm" "$(command -v qemu-arm)")
read -r armx_c armx_u armx_rc armx_ru < <(order_rows arm-unordered "$bench/arm-unordered" "$(command -v qemu-arm)")
PLUGIN=$plugin

printf '| figure | value | target |\n|---|---|---|\n'
printf '| collection wall time, plugin / floor (%s command lines) | %.2f ms / %.2f ms = %s | <= 1.05 |\n' \
  "$(wc -l <"$bench/lines")" "$plugin_ms" "$floor_ms" "$ratio"
while read -r name n; do
  case $name in
    version) target='<= 400,000' ;;
    *) target='<= 1,500,000' ;;
  esac
  printf '| instructions, %s | %s | %s |\n' "$name" "$n" "$target"
done <<<"$counts"
printf '| damaged frame table: largest cost / intact, malformed update (%s damaged copies) | %s / %s = %s | <= 2 |\n' \
  "$damaged_copies" "$damaged_largest" "$damaged_intact" "$damaged_ratio"
printf '| peak resident memory, collection that reports a change / unchanged | %s KiB / %s KiB | <= 3072 KiB |\n' \
  "$rss_kib" "$unchanged_rss_kib"
printf '| peak resident memory, first collection on a device | %s KiB | <= 3072 KiB |\n' "$first_rss_kib"
printf '| peak resident memory, unreadable request / update with a malformed body | %s KiB / %s KiB | <= 3072 KiB |\n' \
  "$unreadable_rss_kib" "$malformed_rss_kib"
printf '| peak resident memory, collection, a command prints 1 GB | %s KiB | <= 8192 KiB |\n' "$loud_rss_kib"
printf '| peak resident memory, collection, 1 GiB sparse checksum file | %s KiB | <= 3072 KiB |\n' "$sparse_rss_kib"
printf '| peak resident memory, collection, utmp of 100,000 records | %s KiB | <= 8192 KiB |\n' "$utmp_rss_kib"
printf '| ARM install tree (stripped binary with its frame table, configuration, documentation) | %s bytes (%s MiB) | <= 3 MiB |\n' \
  "$arm_size" "$(mib "$arm_size")"
printf '| frame table in the ARM binary, used / reserved | %s / %s bytes |  |\n' "$table_size" "$table_reserved"
order_row() {
  printf '| %s, with / without the link order: instructions of a collection, of an unreadable request; peak memory of both | %s / %s, %s / %s; %s / %s KiB, %s / %s KiB |  |\n' "$@"
}
order_row host "$host_c" "$hostx_c" "$host_u" "$hostx_u" "$host_rc" "$hostx_rc" "$host_ru" "$hostx_ru"
order_row "ARM (qemu-arm)" "$arm_c" "$armx_c" "$arm_u" "$armx_u" "$arm_rc" "$armx_rc" "$arm_ru" "$armx_ru"

echo
echo 'What hardening costs (the same figures without it: -DSS_HARDEN=OFF):'
echo
printf '| figure | hardened | without | change |\n|---|---|---|---|\n'
change() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%+.1f %%", (a - b) * 100 / b}'; }
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$(change "$2" "$3")"; }
while read -r name n; do
  row "instructions, $name" "$n" "$(awk -v n="$name" '$1 == n {print $2}' <<<"$unhardened_counts")"
done <<<"$counts"
rss_names=("first collection" "collection that reports a change" "unchanged collection" "unreadable request"
  "update with a malformed body")
for i in "${!rss_names[@]}"; do
  row "peak resident memory (KiB), ${rss_names[$i]}" "${hardened_rss[$i]}" "${unhardened_rss[$i]}"
done
row "ARM stripped binary (bytes)" "$(stat -c %s "$bench/arm-root/bin/systemstate_agent_plugin")" \
  "$(stat -c %s "$bench/arm-unhardened-root/bin/systemstate_agent_plugin")"
row "ARM install tree (bytes)" "$arm_size" "$(tree_bytes "$bench/arm-unhardened-root")"
