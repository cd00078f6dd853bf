#!/usr/bin/env bash
# Builds the Debian package of an already built static Release tree and checks it as a packager and
# the device see it: lintian, the fields, the hardening of the shipped binary, the manual page
# against the help, and once unpacked the layout, the version record, stack frames of a coded error
# that resolve from the frame table inside the stripped binary, and a binary without that table
# answering as usual.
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
cfg=$tmp/root/usr/share/$name/${name}_cfg.json
package=$(dpkg-deb -f "$deb" Package)
doc=usr/share/doc/$package
page=$tmp/root/usr/share/man/man1/$name.1.gz
overrides=usr/share/lintian/overrides/$package

echo "== layout of $(basename "$deb")"
expected=$(printf '%s\n' "usr/bin/$name" "usr/share/$name/${name}_cfg.json" "$doc/copyright" "$doc/changelog.gz" \
  "usr/share/man/man1/$name.1.gz" "$overrides" | sort)
actual=$(cd "$tmp/root" && find . -type f -o -type l | sed 's#^\./##' | sort)
[ "$actual" = "$expected" ] || fail "package files:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
[ -x "$bin" ] || fail "binary not executable"
sections=$(readelf -SW "$bin")
grep -q '\.ss_frames' <<<"$sections" || fail "binary has no frame table"
! grep -qE '\.debug_|\.symtab|\.gnu_debuglink' <<<"$sections" || fail "binary is not stripped"
cmp -s "$cfg" "$(dirname "$0")/../examples/${name}_cfg.json" || fail "installed configuration differs from the example"

machine=$(readelf -h "$bin" | sed -n 's/^ *Machine: *//p')
arch=$(dpkg-deb -f "$deb" Architecture)
# Binary tools for the binary's machine.
case "$machine" in
  ARM) want=armhf tools=arm-linux-gnueabihf- ;;
  *X86-64) want=amd64 tools= ;;
  *) fail "unexpected machine $machine" ;;
esac
[ "$arch" = "$want" ] || fail "architecture $arch for a $machine binary"
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "static binary declares dependencies"

echo "== lintian"
# Every override says why, in the comment lines above it.
awk '/^#/ { reason = 1; next } /^[^[:space:]]/ && !reason { print; bad = 1 } { reason = 0 } END { exit bad }' \
  "$tmp/root/$overrides" || fail "lintian overrides without a reason above them"
lintian --fail-on error,warning "$deb" || fail "lintian"
built_using=$(dpkg-deb -f "$deb" Built-Using)
echo "Built-Using: $built_using"
grep -q 'glibc (= ' <<<"$built_using" && grep -q 'gcc-[0-9]* (= ' <<<"$built_using" ||
  fail "Built-Using does not name the C and C++ libraries"
description=$(dpkg-deb -f "$deb" Description)
case "$arch" in
  armhf) grep -q '32-bit ARM' <<<"$description" ;;
  *) ! grep -q 'ARM' <<<"$description" ;;
esac || fail "the description does not fit $arch:"$'\n'"$description"

echo "== hardening of the shipped binary"
# The shipped binary is the build's, stripped; the build's keeps the symbols that tell functions apart.
${tools}strip --strip-all -o "$tmp/stripped" "$build/src/main/$name"
cmp -s "$tmp/stripped" "$bin" || fail "the shipped binary is not the build's, stripped"
"$(dirname "$0")/hardening_check.sh" "$build/src/main/$name"

echo "== manual page and help"
# Each text of the help shows in the page: a line, or each cell of a row.
man_text=$(zcat "$page" | sed 's/\\-/-/g')
while IFS= read -r line; do
  [[ $line == " "* ]] || continue
  line=$(sed -E 's/^ +//; s/:$//' <<<"$line")
  cells=("$line")
  [[ $line =~ ^(.*[^ ])\ {2,}(.*)$ ]] && cells=("${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")
  for cell in "${cells[@]}"; do
    grep -qF -- "$cell" <<<"$man_text" || fail "the manual page lacks '$cell' of the help"
  done
done < <($emulator "$bin" --help)
echo "the help's texts are all in the manual page"

echo "== Version"
version=$($emulator "$bin" Version)
echo "$version"
[ "$(wc -l <<<"$version")" = 1 ] || fail "Version printed more than one line"
grep -q "^{\"name\":\"$name\",.*\"product_version\":\"$(dpkg-deb -f "$deb" Version)\"" <<<"$version" ||
  fail "Version record does not match the package"

# answer BINARY [REQUEST CODE]: the answer to a request (by default an empty one, which fails in the
# listener), a 500 with the error code CODE (by default the listener's).
answer() {
  rm -rf "$tmp/state"
  mkdir "$tmp/state"
  cp "$cfg" "$tmp/state/"
  printf "${2:-}" | $emulator "$1" "$tmp/state/${name}_cfg.json" "$tmp/state/$name.log" >"$tmp/response" 2>"$tmp/stderr" ||
    { cat "$tmp/stderr"; fail "plugin exited non-zero"; }
  response=$(tr -d '\r' <"$tmp/response")
  head -n1 <<<"$response" | grep -q '^HTTP/1.1 500 ' || fail "expected a 500 answer:"$'\n'"$response"
  grep -qx "Orvanta-Plugin-Error-Code: ${3:-ErrSysstateMsgListener}" <<<"$response" || fail "error code header missing"
}

echo "== stack frames of a coded error from the stripped binary"
answer "$bin"
# The listener's frame, the start-up's frame below it and the entry's lambda, inlined into the
# function object that calls it: names, paths relative to the project root, lines of the calls as
# the sources have them now.
root=$(cd "$(dirname "$0")/.." && pwd)
line_of() { grep -n -F -- "$2" "$root/$1" | head -n 1 | cut -d: -f1; }
frames=$(sed -n '/^ErrSysstateMsgListener$/,$p' <<<"$response" | sed -n '2,7p')
args="std::vector<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >, std::allocator<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > > > const&"
expected_frames=$(printf '\t\t%s\n\t%s\n' \
  "msgl::(anonymous namespace)::sysStateListener::Process()" \
  "src/msgl/listener.cpp:$(line_of src/msgl/listener.cpp 'New("ErrSysstateMsgListener"')" \
  "startup::execute($args, startup::Collaborators const&)" \
  "src/main/execute.cpp:$(line_of src/main/execute.cpp '->Process()')" \
  "startup::Main($args)::<lambda>::operator()" \
  "src/main/entry.cpp:$(line_of src/main/entry.cpp 'return execute(osArgs')")
echo "$frames"
[ "$frames" = "$expected_frames" ] || fail "frames differ; expected:"$'\n'"$expected_frames"

echo "== the frames of an update whose body does not decode"
answer "$bin" 'POST /systemstate/configuration HTTP/1.1\r\nContent-Length: 1\r\n\r\n{' JSONFailedToDeserialize
# The decoder's caller, the route handler's call of it and the listener's call of the handler,
# each in the function that makes it, inlined or not.
frames=$(sed -n '/^JSONFailedToDeserialize$/,$p' <<<"$response" | sed -n '4,7p')
expected_frames=$(printf '\t\t%s\n\t%s\n' \
  "common::json::DeserializeSingle(common::json::Target, common::io::Reader&)" \
  "src/common/json/deserializer.cpp:$(line_of src/common/json/deserializer.cpp 'return DecodeBytes(target, bytes, err, true)')" \
  "msgl::(anonymous namespace)::sysstateHandler::HandleConfig(common::plugin::protocol::Request&)" \
  "src/msgl/handler.cpp:$(line_of src/msgl/handler.cpp 'common::json::DeserializeSingle(&update')")
echo "$frames"
[ "$frames" = "$expected_frames" ] || fail "frames differ; expected:"$'\n'"$expected_frames"
for call in "src/msgl/listener.cpp:$(line_of src/msgl/listener.cpp 'request->Route->Handle(*request)')" \
  "src/common/app/cli.cpp:$(line_of src/common/app/cli.cpp 'return cli.Default(parsed.rest)')"; do
  grep -qx $'\t'"$call" <<<"$response" || fail "no frame at $call"
done
! grep -q "$root" "$tmp/response" || fail "the build folder shows in the answer"

echo "== the same binary without its frame table"
${tools}objcopy --remove-section .ss_frames "$bin" "$tmp/no-table"
answer "$tmp/no-table"
names=$(sed -n '/^ErrSysstateMsgListener$/,/^[^\t]/p' <<<"$response" | grep -c $'^\t\t')
unknown=$(grep -c $'^\t\tunknown$' <<<"$response")
[ "$names" -gt 0 ] && [ "$names" = "$unknown" ] && grep -q $'^\tunknown:0$' <<<"$response" ||
  fail "frames without a table are not all unknown:"$'\n'"$response"
echo "$names frames, all unknown"

echo "== sizes"
echo "stripped binary: $(stat -c %s "$bin") bytes"
echo "installed files: $(find "$tmp/root" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }') bytes"
echo "package test passed"
