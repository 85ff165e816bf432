#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks to build, run and test Runscope.
# Safe to run again: packages already present are not touched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
  zlib1g-dev libminizip-dev libssh-dev libssl-dev libxslt1-dev libxml2-dev qtkeychain-qt6-dev
  libgtest-dev googletest
  clang libclang-rt-14-dev
  zip unzip xvfb xauth fonts-dejavu-core
  python3
)
# Extra packages a part of the test suite needs (added by the parts that need them).
if [[ -f "$(dirname "$0")/extra-packages.txt" ]]; then
  while read -r p; do [[ -n "$p" && "$p" != \#* ]] && packages+=("$p"); done < "$(dirname "$0")/extra-packages.txt"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
