# Sourced by the instruction benchmarks: `measure` runs one answer of PLUGIN and prints the
# instructions of the plugin's own process (children not traced); `error_answer` measures an answer
# that must be a 500. With PROFILE_DIR set, each answer's callgrind profile (symbol names as
# linked) is kept there as NAME.cg; TRACE_DIR: see measure. MEASURE_TIMEOUT (seconds), when set,
# stops a run that takes longer: its exit status is then 124.
EMU=${TRACE_DIR:+qemu-arm} # the runs between the measured ones
plain_emu=$EMU
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

# measure NAME: runs `run` (with what follows on standard input) under callgrind; prints the total.
# With TRACE_DIR set, runs it under qemu-arm instead (a 32-bit ARM PLUGIN), which writes each code
# block it translates and each it executes, with the symbol it lies in, to TRACE_DIR/NAME.trace;
# prints the instructions executed.
measure() {
  local out=$WORK/$1.cg
  if [ -n "${TRACE_DIR:-}" ]; then
    local trace=$TRACE_DIR/$1.trace
    EMU="$(command -v qemu-arm) -d in_asm,exec,nochain -D $trace"
    shift
    "$@"
    EMU=$plain_emu
    # Instructions: those of each block ("IN:", then one line per instruction), once per run of it.
    awk '/^IN:/ { start = "" } /^0x[0-9a-f]+:/ { if (start == "") start = substr($1, 3, 8); size[start]++ }
      /^Trace / { split($4, f, "/"); total += size[f[2]] } END { print total + 0 }' "$trace"
    return
  fi
  EMU="${MEASURE_TIMEOUT:+timeout $MEASURE_TIMEOUT }valgrind --tool=callgrind --trace-children=no --demangle=no --callgrind-out-file=$out"
  shift
  "$@"
  EMU=""
  [ -n "${PROFILE_DIR:-}" ] && cp "$out" "$PROFILE_DIR/"
  awk '/^summary:/ {print $2}' "$out"
}

# The two answers that render the frames of coded errors: the listener's, and every frame of every
# inline chain.
unreadable_request='GARBAGE\r\n\r\n'
malformed_update_request='POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: b\r\nContent-Length: 1\r\n\r\n{'

# error_answer NAME REQUEST: measures REQUEST on a fresh case NAME; fails unless it answered 500.
error_answer() {
  new_case "$1"
  measure "$1" request "$2"
  grep -q '^HTTP/1.1 500 ' "$C/out" || { echo "$1: the answer was not a 500" >&2; return 1; }
}
