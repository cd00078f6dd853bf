#!/usr/bin/env bash
# Checks that a linked plugin binary (with its symbol table, as the build leaves it) carries the
# hardening of cmake/hardening.cmake in the project's own code: stack canaries, fortified C library
# calls, no stack pointer lowered by more than a page at once (stack clash probes), the C++
# library's checks, read-only relocations after start-up and, on x86, branch target markers.
# Usage: scripts/hardening_check.sh BINARY
set -euo pipefail
bin=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

machine=$(readelf -h "$bin" | sed -n 's/^ *Machine: *//p')
case "$machine" in
  ARM) tools=arm-linux-gnueabihf- ;;
  *X86-64) tools= ;;
  *) fail "unexpected machine $machine" ;;
esac
# The project's own functions, by the namespaces of src/; the C library and the C++ library are
# built by Debian with their own flags.
project='^(common|msgl|config|model|startup|sysstate|systemState)::'

# One line per instruction: "<function>\t<instruction>", functions demangled.
listing=$(${tools}objdump -d -C --no-show-raw-insn "$bin" | awk -v project="$project" '
  /^[0-9a-f]+ <.*>:$/ { name = substr($0, index($0, "<") + 1); sub(/>:$/, "", name); next }
  name ~ project && /^ *[0-9a-f]+:\t/ { sub(/^ *[0-9a-f]+:\t/, ""); gsub(/\t/, " "); print name "\t" $0 }')
[ -n "$listing" ] || fail "no project functions in $bin (stripped?)"
functions_calling() { grep -E "$1" <<<"$listing" | cut -f1 | sort -u | wc -l; }

protected=$(functions_calling '<__stack_chk_fail>')
echo "stack protector: $protected project functions check their canary"
[ "$protected" -gt 0 ] || fail "no project function checks a stack canary (-fstack-protector-strong)"

fortified=$(functions_calling '<__[a-z0-9_]+_chk>')
echo "fortified calls: $fortified project functions call checked C library functions"
[ "$fortified" -gt 0 ] || fail "no project function calls a __*_chk function (_FORTIFY_SOURCE)"

# Functions that lower the stack pointer by more than a page in one instruction. x86 probes each
# page as it lowers the pointer, so there are none; 32-bit ARM probes the whole frame first (stores
# of r0 through ip or lr below the stack pointer) and then lowers it at once.
unprobed=$(awk -F'\t' '
  function hex(s, n, i) { for (i = 3; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return n }
  function close_function() { if (big && !probed) print last; big = probed = probes = 0 }
  $1 != last { close_function(); last = $1 }
  # Immediates of 64 bits are negative: those lines raise the pointer.
  $2 ~ /^sub +\$0x[0-9a-f]+,%rsp$/ {
    v = $2; sub(/^sub +\$/, "", v); sub(/,%rsp$/, "", v)
    if (length(v) <= 10 && hex(v) > 4096) big = 1
  }
  $2 ~ /^sub(\.w)? +sp, (sp, )?#[0-9]+/ {
    match($2, /#[0-9]+/)
    if (substr($2, RSTART + 1, RLENGTH - 1) + 0 > 4096) { big = 1; probed = probes }
  }
  $2 ~ /^str(\.w)? +r0, \[(ip|lr)/ { probes = 1 }
  END { close_function() }' <<<"$listing")
[ -z "$unprobed" ] || fail "these functions lower the stack pointer by more than a page without probes (-fstack-clash-protection):"$'\n'"$unprobed"
echo "stack clash: every frame larger than a page is probed"

grep -qaF "Assertion '%s' failed" "$bin" || fail "no C++ library assertion in the binary (_GLIBCXX_ASSERTIONS)"
echo "C++ library checks: present"

readelf -lW "$bin" | grep -q GNU_RELRO || fail "no read-only segment after relocation (-z relro)"
if readelf -dW "$bin" | grep -q 'There is no dynamic section'; then
  echo "relocations: read-only after start-up; no dynamic section, so nothing is bound lazily"
else
  readelf -dW "$bin" | grep -qE '\(FLAGS(_1)?\).* NOW' || fail "lazy binding (-z now)"
  echo "relocations: read-only after start-up, bound at start-up"
fi

if [ -z "$tools" ]; then
  marked=$(awk -F'\t' '$1 != last { last = $1; if ($2 ~ /^endbr64/) n++ } END { print n + 0 }' <<<"$listing")
  echo "branch targets: $marked project functions begin with endbr64"
  [ "$marked" -gt 0 ] || fail "no branch target markers (-fcf-protection)"
fi
