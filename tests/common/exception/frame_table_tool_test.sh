#!/usr/bin/env bash
# The frame table tool refuses a binary it cannot describe in full, with a message and without
# leaving the binary behind: no debug information, no symbols, debug information in split units or
# in link-time optimised units. A binary built as the project builds it gets its table.
# Usage: frame_table_tool_test.sh TOOL COMPILER
set -euo pipefail
tool=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/program.cpp" <<'CPP'
[[gnu::used, gnu::section(".ss_frames")]] alignas(8) const unsigned char reserved[65536] = {};
[[gnu::noinline]] int Twice(int v) { return v * 2; }
int main(int argc, char**) { return Twice(argc); }
CPP
status=0
# case NAME EXPECTED-MESSAGE FLAGS...: an empty message means the tool must succeed.
case_() {
  local name=$1 message=$2
  shift 2
  (cd "$work" && "$compiler" -O2 "$@" -o "$name" program.cpp)
  if [ -z "$message" ]; then
    if "$tool" "$work/$name" 2>"$work/err" && [ -x "$work/$name" ]; then
      echo "ok: $name gets its table"
    else
      echo "FAIL: $name: $(cat "$work/err")"
      status=1
    fi
    return
  fi
  if "$tool" "$work/$name" 2>"$work/err"; then
    echo "FAIL: $name: the tool accepted it"
    status=1
  elif [ -e "$work/$name" ]; then
    echo "FAIL: $name: the binary was left behind"
    status=1
  elif ! grep -qF -- "$message" "$work/err"; then
    echo "FAIL: $name: the message does not say \"$message\": $(cat "$work/err")"
    status=1
  else
    echo "ok: $name refused: $(cat "$work/err")"
  fi
}
case_ described "" -g
case_ no-debug-information "no debug information" -g0
case_ no-symbols "no function symbols" -g -s
case_ split-units "split debug information" -g -gsplit-dwarf
case_ link-time-optimised "link-time optimised" -g -flto
exit $status
