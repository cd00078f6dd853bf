#!/usr/bin/env bash
# Builds the Debian package of an already built static Release tree and checks it as the device sees
# it once unpacked: the layout, the version record, and stack frames of a coded error that resolve
# from the stripped binary through its separate debug file.
# Usage: scripts/package_test.sh BUILD_DIR [EMULATOR]   (e.g. qemu-arm for the armhf build)
set -euo pipefail
build=$(cd "$1" && pwd)
emulator=${2:-}
name=systemstate_agent_plugin

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -f "$build/CPackConfig.cmake" ] || fail "$build has no package configuration (static Release build needed)"
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log") || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(echo "$tmp"/out/*.deb)
[ -f "$deb" ] || fail "no .deb produced"
dpkg -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin/$name
dbg=$tmp/root/usr/bin/.debug/$name.debug
cfg=$tmp/root/usr/share/$name/${name}_cfg.json

echo "== layout of $(basename "$deb")"
expected=$(printf '%s\n' "usr/bin/$name" "usr/bin/.debug/$name.debug" "usr/share/$name/${name}_cfg.json" | sort)
actual=$(cd "$tmp/root" && find . -type f -o -type l | sed 's#^\./##' | sort)
[ "$actual" = "$expected" ] || fail "package files:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
[ -x "$bin" ] || fail "binary not executable"
sections=$(readelf -SW "$bin")
grep -q '\.gnu_debuglink' <<<"$sections" || fail "binary has no .gnu_debuglink"
! grep -qE '\.debug_info|\.symtab' <<<"$sections" || fail "binary is not stripped"
readelf -SW "$dbg" | grep -q '\.debug_line' || fail "debug file has no line table"
cmp -s "$cfg" "$(dirname "$0")/../examples/${name}_cfg.json" || fail "installed configuration differs from the example"

machine=$(readelf -h "$bin" | sed -n 's/^ *Machine: *//p')
arch=$(dpkg-deb -f "$deb" Architecture)
case "$machine" in
  ARM) want=armhf ;;
  *X86-64) want=amd64 ;;
  *) fail "unexpected machine $machine" ;;
esac
[ "$arch" = "$want" ] || fail "architecture $arch for a $machine binary"
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "static binary declares dependencies"

echo "== Version"
version=$($emulator "$bin" Version)
echo "$version"
[ "$(wc -l <<<"$version")" = 1 ] || fail "Version printed more than one line"
grep -q "^{\"name\":\"$name\",.*\"product_version\":\"$(dpkg-deb -f "$deb" Version)\"" <<<"$version" ||
  fail "Version record does not match the package"

echo "== stack frames of a coded error from the stripped binary"
mkdir "$tmp/state"
cp "$cfg" "$tmp/state/"
$emulator "$bin" "$tmp/state/${name}_cfg.json" "$tmp/state/$name.log" </dev/null >"$tmp/response" 2>"$tmp/stderr" ||
  { cat "$tmp/stderr"; fail "plugin exited non-zero"; }
response=$(tr -d '\r' <"$tmp/response")
head -n1 <<<"$response" | grep -q '^HTTP/1.1 500 ' || fail "expected a 500 answer:"$'\n'"$response"
grep -qx 'Orvanta-Plugin-Error-Code: ErrSysstateMsgListener' <<<"$response" || fail "error code header missing"
# A resolved frame: the function name on a line with two tabs, then its source file and line.
resolved=$(awk '/^\t\t/ { fn = substr($0, 3); next }
  /^\t[^\t]*\.cpp:[0-9]+$/ && fn != "" && fn != "unknown" { print fn " @ " substr($0, 2); exit }' <<<"$response")
[ -n "$resolved" ] || fail "no frame resolved to a function and a source line:"$'\n'"$response"
echo "resolved: $resolved"

echo "== sizes"
echo "stripped binary: $(stat -c %s "$bin") bytes"
echo "debug file:      $(stat -c %s "$dbg") bytes"
echo "package test passed"
