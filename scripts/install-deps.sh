#!/usr/bin/env bash
# Installs everything the build, the host and the tests need on Debian 12.
# Idempotent: packages already present are left as they are.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev libxkbcommon-dev
  googletest libgtest-dev
  gdb xvfb libxml2-utils rsync
  openjdk-17-jdk-headless adb aapt zipalign binutils
  clang libclang-rt-14-dev  # the fuzz preset: clang, libFuzzer and the sanitizer runtimes
  libicu-dev libxml2-dev fp-compiler fp-units-rtl binutils-mingw-w64-x86-64
  mono-xbuild  # the MSBuild evaluator of the environment options and project files
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
