#!/usr/bin/env bash
# Installs the Debian packages that are missing: those that building and running the game needs,
# and with --test also those of the tests, fuzzers and benchmarks.
# Usage: install-deps.sh [--test]
set -euo pipefail

# Names that exist on Debian 12 and 13 alike (and Ubuntu): unversioned, so each release brings
# the compiler runtime that goes with its own clang.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libpng-dev zlib1g-dev libasound2-dev libx11-dev xfonts-base
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
    xvfb xauth x11-utils x11-apps xdotool openbox fluxbox wmctrl imagemagick strace
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

release=$( . /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-this system}" || echo "this system")
fail() { echo "install-deps.sh: $*" >&2; exit 1; }

echo "Missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 ||
    fail "not root and sudo is not installed; as root run: apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  sudo_cmd=(sudo)
fi
echo "Installing them with apt-get${sudo_cmd:+ through sudo}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq ||
  fail "apt-get update failed on $release; check the package sources and the network, then run this again"

# A name this release's sources do not have would make apt install nothing at all: say which.
for p in "${missing[@]}"; do
  policy=$(apt-cache policy "$p" 2>/dev/null)
  [[ $policy == *"Candidate: "[^\(]* ]] ||
    fail "the package $p cannot be had on $release from its package sources; add the release's main archive (see /etc/apt/sources.list*), run 'apt-get update', then run this again"
done
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
  fail "apt-get could not install ${missing[*]} on $release; run '${sudo_cmd[*]:+${sudo_cmd[*]} }apt-get install --no-install-recommends ${missing[*]}' to see why"
