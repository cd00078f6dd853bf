#!/usr/bin/env bash
# What a damaged frame table costs: the instructions of the two answers that render stack frames
# (an unreadable request, an update with a malformed body), measured as bench/instructions.sh
# measures them, on PLUGIN (a host Release binary) and on COPIES copies of it whose table is damaged
# in one of several ways (bench/damage_table.cpp; the same copies on every run). Prints each copy's
# figures on standard error, then "ANSWER INTACT LARGEST RATIO" for each answer. Fails when an
# answer of a copy costs more than twice as much as with the intact table, and when a copy crashes,
# hangs or answers anything but a 500; such copies are kept, with what was done to them, in a
# folder that it names. Usage: bench/damaged_table.sh PLUGIN [COPIES]
set -euo pipefail
PLUGIN=$(realpath "$1")
copies=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
MEASURE_TIMEOUT=120 # an intact answer takes about a second under callgrind
source "$here/measure.sh"
intact=$PLUGIN

# The table: the section's offset in the file, and the used size, the u32 at byte 56 of it.
table_offset=$(readelf -SW "$intact" | sed 's/^ *\[ *[0-9]*\] *//' | awk '$1 == ".ss_frames" {print $4}')
[ -n "$table_offset" ] || { echo "$intact has no frame table" >&2; exit 1; }
table_offset=$((16#$table_offset))
table_size=$(od -An -tu4 -j $((table_offset + 56)) -N4 "$intact" | tr -d ' ')
dd if="$intact" of="$WORK/table" iflag=skip_bytes,count_bytes skip="$table_offset" count="$table_size" status=none
g++ -O2 -std=c++20 -I "$here/../src" -o "$WORK/damage_table" "$here/damage_table.cpp"
mkdir "$WORK/copies"
"$WORK/damage_table" "$WORK/table" "$copies" "$WORK/copies" >"$WORK/damage"

# Every run, the intact one too, runs the same path: its length alone moves the figures a little.
PLUGIN=$WORK/plugin
cp "$intact" "$PLUGIN"
answers=(unreadable malformed_update)
declare -A base largest worst
for a in "${answers[@]}"; do
  request=${a}_request
  base[$a]=$(error_answer "intact-$a" "${!request}")
  largest[$a]=0
done

findings=""
status=0
# finding COPY WHY: keeps the damaged binary and what was done to it.
finding() {
  [ -n "$findings" ] || findings=$(mktemp -d /tmp/ss-damaged-table.XXXXXX)
  cp "$PLUGIN" "$findings/plugin-$1"
  printf '%s: %s\n' "$(grep "^$1 " "$WORK/damage")" "$2" | tee -a "$findings/findings" >&2
  status=1
}
while read -r copy kind details; do
  dd if="$WORK/copies/$copy" of="$PLUGIN" seek="$table_offset" oflag=seek_bytes conv=notrunc status=none
  line="copy $copy ($kind: $details):"
  for a in "${answers[@]}"; do
    request=${a}_request
    rm -rf "${WORK:?}/copy-$a"
    if ! n=$(error_answer "copy-$a" "${!request}" 2>/dev/null) || [ "$(<"$WORK/copy-$a/rc")" != 0 ]; then
      finding "$copy" "$a: exit status $(<"$WORK/copy-$a/rc") (124: no answer in ${MEASURE_TIMEOUT} s), answer: $(head -c 200 "$WORK/copy-$a/out" | tr '\r\n' '  ')"
      continue
    fi
    line+=" $a $n"
    if ((n > largest[$a])); then
      largest[$a]=$n
      worst[$a]=$copy
    fi
    ((n <= 2 * base[$a])) || finding "$copy" "$a costs $n instructions, intact ${base[$a]}"
  done
  echo "$line" >&2
done <"$WORK/damage"

for a in "${answers[@]}"; do
  printf '%s %s %s %s\n' "$a" "${base[$a]}" "${largest[$a]}" \
    "$(awk -v n="${largest[$a]}" -v b="${base[$a]}" 'BEGIN {printf "%.3f", n / b}')"
  [ -z "${worst[$a]:-}" ] || echo "largest $a: $(grep "^${worst[$a]} " "$WORK/damage")" >&2
done
[ -z "$findings" ] || echo "copies that crashed, hung, answered otherwise or cost more than 2x: $findings" >&2
exit $status
