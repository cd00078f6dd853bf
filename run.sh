#!/usr/bin/env bash
# The main job: installs what is missing, builds the static Release binary and answers one
# collection request on this machine with the example configuration. The configuration is copied
# once into state/, so the checksum file lands beside it and a second run answers 204.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=${BUILD_DIR:-build}/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target systemstate_agent_plugin >/dev/null

mkdir -p state
[ -f state/systemstate_agent_plugin_cfg.json ] || cp examples/systemstate_agent_plugin_cfg.json state/
printf 'GET /systemstate HTTP/1.1\r\nHost: localhost\r\nX-Request-Id: run-%s\r\n\r\n' "$(date +%s)" |
  "$build/src/main/systemstate_agent_plugin" "$PWD/state/systemstate_agent_plugin_cfg.json" "$PWD/state/systemstate_agent_plugin.log"
