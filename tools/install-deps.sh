#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, if any are missing.
# Usage: install-deps.sh [--test]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libpng-dev zlib1g-dev libasound2-dev libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev xfonts-base
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth x11-utils x11-apps xdotool openbox wmctrl imagemagick strace)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Not root, and sudo is not installed: install them as root, then run this again:" >&2
    echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing them with apt-get${sudo_cmd:+ through sudo}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
