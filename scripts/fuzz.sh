#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, reused when present) and runs each one: first once over
# its regression inputs (fuzz/regressions/<target>, inputs that failed once) and its seed corpus
# (fuzz/corpus/<target>), then fuzzing for FUZZ_SECONDS (default 30; 0 skips fuzzing) from a
# temporary copy of the seeds, so the repository is never written. Up to FUZZ_JOBS targets (default
# the number of cores) run at once. Exits non-zero on any finding; its input is kept under
# build/fuzz/findings/ and belongs in fuzz/regressions/<target>/ once the fault is mended.
# Usage: scripts/fuzz.sh [target...]   (all targets by default)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc)}
build=${BUILD_DIR:-build}/fuzz

# Target and its largest input: room for what the reader meets in practice and some beyond
# (several read buffers for a request, a few dozen utmp records), small enough to mutate quickly.
declare -A max_len=(
  [http_request]=8192
  [route_template]=256
  [json_config]=2048
  [map_merge]=2048
  [line_parser]=2048
  [utmp_reader]=8192
  [boot_time]=512
  [uptime]=256
  [last_logged_on]=2048
  [frame_table]=4096
)
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(http_request route_template json_config map_merge line_parser utmp_reader boot_time uptime
    last_logged_on frame_table)
fi
for t in "${targets[@]}"; do
  [[ -n ${max_len[$t]:-} ]] || { echo "fuzz: unknown target $t" >&2; exit 2; }
done

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (scripts/install-deps.sh)" >&2; exit 2; }
echo "== fuzz: build"
mkdir -p "$build"
cmake -C fuzz/configure.cmake -S . -B "$build" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}" >"$build/build.log" 2>&1 ||
  { tail -50 "$build/build.log"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=$build/findings
mkdir -p "$findings"

# Runs one target; its report goes to $work/<target>.out, its verdict to $work/<target>.ok.
fuzz_one() {
  local t=$1 bin=$build/fuzz/fuzz_$1 log=$work/$1.log out=$work/$1.out
  local -a inputs
  mapfile -t inputs < <(find "fuzz/regressions/$t" "fuzz/corpus/$t" -type f ! -name '.*' 2>/dev/null | sort)
  if ((${#inputs[@]})) && ! "$bin" -timeout=10 "${inputs[@]}" >"$log" 2>&1; then
    { echo "fuzz_$t: FAILED on a regression or seed input"; tail -60 "$log"; } >"$out"
    return
  fi
  if ((seconds == 0)); then
    echo "fuzz_$t: ${#inputs[@]} saved inputs ok" >"$out"
    touch "$work/$t.ok"
    return
  fi
  mkdir -p "$work/corpus/$t"
  cp -r "fuzz/corpus/$t/." "$work/corpus/$t/"
  if "$bin" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work/corpus/$t" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$t: ${#inputs[@]} saved inputs ok, ${runs:-?} runs in ${seconds} s, no finding" >"$out"
    touch "$work/$t.ok"
  else
    { echo "fuzz_$t: FINDING (input kept in $findings/)"; grep -v -e '^#' -e '^INFO:' -e 'NEW_FUNC' "$log" | tail -80; } >"$out"
  fi
}

echo "== fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

failed=0
for t in "${targets[@]}"; do
  cat "$work/$t.out"
  [[ -e $work/$t.ok ]] || failed=$((failed + 1))
done
if ((failed)); then
  echo "fuzz: $failed of ${#targets[@]} targets failed"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets clean"
