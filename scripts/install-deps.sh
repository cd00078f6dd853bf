#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks use, host and armhf.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

host_pkgs=(cmake g++ make git file pkg-config clang-format
  libboost-dev libre2-dev nlohmann-json3-dev libmd-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libdw-dev libelf-dev lld llvm
  clang libclang-rt-14-dev
  g++-arm-linux-gnueabihf qemu-user
  hyperfine valgrind time util-linux
  locales util-linux-locales
  lintian)
arm_pkgs=(libboost-dev:armhf libre2-dev:armhf libmd-dev:armhf zlib1g-dev:armhf
  libgtest-dev:armhf libgmock-dev:armhf)

if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  dpkg --add-architecture armhf
fi

missing=()
for p in "${host_pkgs[@]}" "${arm_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The real-command tests read `who` and `last` in these locales; generated only when missing.
test_locales=(en_US de_DE fr_FR ja_JP)
gen=0
for l in "${test_locales[@]}"; do
  if ! locale -a | grep -qx "$l.utf8"; then
    sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" >>/etc/locale.gen
    gen=1
  fi
done
if ((gen)); then locale-gen >/dev/null; fi
