#!/usr/bin/env bash
# Shows that the device's release is reproducible with no setting of the caller's: builds the armhf
# Release binary and its Debian package of one commit from two checkouts in different folders and
# compares the linked binaries, the installed (stripped) ones and the packages byte for byte.
# Usage: scripts/reproducible.sh [COMMIT]   (default: HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse "${1:-HEAD}")
tmp=$(mktemp -d /tmp/ss-reproducible.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# The build itself takes the times it records from the commit.
unset SOURCE_DATE_EPOCH
name=systemstate_agent_plugin

for src in "$tmp/one/src" "$tmp/second-checkout/elsewhere/src"; do
  mkdir -p "$(dirname "$src")"
  git clone -q --shared "$PWD" "$src"
  git -C "$src" checkout -q --detach "$commit"
  echo "== building $commit in $src"
  cmake -S "$src" -B "$src/build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-armhf.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSS_TESTS=OFF >/dev/null
  cmake --build "$src/build" -j 2 --target $name >/dev/null
  cmake --install "$src/build" --prefix "$src/installed" >/dev/null
  (cd "$src/build" && cpack -G DEB -B "$src/package" >/dev/null)
  cp "$src"/package/*.deb "$src/package.deb"
done

a=$tmp/one/src
b=$tmp/second-checkout/elsewhere/src
status=0
for file in "build/src/main/$name" "installed/bin/$name" package.deb; do
  if cmp -s "$a/$file" "$b/$file"; then
    echo "identical: $file ($(stat -c %s "$a/$file") bytes, sha256 $(sha256sum "$a/$file" | cut -c1-16))"
  else
    echo "DIFFERENT: $file"
    status=1
  fi
done
exit $status
