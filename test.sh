#!/usr/bin/env bash
# Runs every test: format check, host Debug build with sanitizers, then the static 32-bit ARM
# Release build with its tests under qemu-arm. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
build=${BUILD_DIR:-build}

echo "== format check"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

echo "== host: Debug, AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B "$build/host-asan" -DCMAKE_BUILD_TYPE=Debug -DSS_SANITIZE=ON >/dev/null
cmake --build "$build/host-asan" -j "$jobs"
ctest --test-dir "$build/host-asan" --output-on-failure -j "$jobs"

echo "== device: armhf static Release under qemu-arm"
cmake -S . -B "$build/armhf" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/armhf" -j "$jobs"
ctest --test-dir "$build/armhf" --output-on-failure -j "$jobs"

echo "== package: armhf .deb: lintian, hardening, manual page, layout, version, stack frames from the stripped binary"
scripts/package_test.sh "$build/armhf" qemu-arm

echo "== fuzzing: every reader of outside input, bounded time per target"
BUILD_DIR="$build" scripts/fuzz.sh

echo "== host: static Release, instruction counts against bench/instructions.txt"
cmake -S . -B "$build/release" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
cmake --build "$build/release" -j "$jobs" --target systemstate_agent_plugin
bench/instructions.sh "$build/release/src/main/systemstate_agent_plugin" --check

echo "== package: amd64 .deb of the host's static Release build"
scripts/package_test.sh "$build/release"

echo "== host: memory bound of hostile requests (static Release), memcheck of a collection (dynamic build)"
cmake -S . -B "$build/dynamic" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSS_TESTS=OFF >/dev/null
cmake --build "$build/dynamic" -j "$jobs" --target systemstate_agent_plugin
tests/e2e/release_checks.sh "$build/release/src/main/systemstate_agent_plugin" \
  "$build/dynamic/src/main/systemstate_agent_plugin"
