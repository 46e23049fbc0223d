#!/usr/bin/env bash
# Runs a command of the README in a fresh minimal Debian root, as a new user of that release would:
# the root is made with mmdebstrap, this project's last commit is cloned into it, and the command
# runs there in a clean environment. The root and its mounts go when it ends, also on failure.
#
# Usage: tools/test-on-debian.sh [--user] [--include PKG,...] RELEASE COMMAND...
#   RELEASE    12, 13, bookworm or trixie
#   COMMAND    run with bash in the clone, e.g. ./test.sh or ./play.sh
#   --user     run it as a user of its own who has sudo, not as root
#   --include  packages the root gets beside git (e.g. zenity, as a desktop has it)
# Needs root (mmdebstrap, chroot and mounts) and Debian's archive. Exits with the command's
# status, or 125 when the root could not be made.
set -euo pipefail

usage() { sed -n '5,10s/^# \{0,1\}//p' "$0" >&2; exit 125; }
as_user=""
include=git,ca-certificates
while [ $# -gt 0 ]; do
  case $1 in
    --user) as_user=player; include+=",sudo"; shift ;;
    --include) [ $# -ge 2 ] || usage; include+=",$2"; shift 2 ;;
    -h | --help) usage ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || usage
case $1 in
  12 | bookworm) suite=bookworm; number=12 ;;
  13 | trixie) suite=trixie; number=13 ;;
  *) echo "test-on-debian.sh: unknown release '$1' (12, 13, bookworm or trixie)" >&2; exit 125 ;;
esac
shift
command=$*
say() { echo "test-on-debian.sh: $*"; }
cannot() { say "cannot make the Debian $number root: $*" >&2; exit 125; }

[ "$(id -u)" -eq 0 ] || cannot "this needs root (mmdebstrap, chroot and mounts)"
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
if ! command -v mmdebstrap >/dev/null; then
  say "installing mmdebstrap"
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap; } ||
    cannot "mmdebstrap is not installed and apt-get could not install it"
fi

mirror=${PIPVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${PIPVANE_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
# On disk rather than in /tmp, which may be memory: a root with both builds takes a few GB.
root=$(mktemp -d "${TMPDIR:-/var/tmp}/debian-$number.XXXXXX")
# The mounts live in a namespace of their own that dies with the command, so by the time this
# runs nothing is mounted under the root and removing it cannot reach the host's /dev or /sys.
trap 'rm -rf --one-file-system "$root"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
say "making a minimal Debian $number ($suite) root in $root"
# A throwaway root: dpkg need not sync each file (it stays so inside, for the command's installs).
mmdebstrap --quiet --variant=minbase --include="$include" --dpkgopt=force-unsafe-io \
    --aptopt='Acquire::Retries "3"' "$suite" "$root" \
    "deb $mirror $suite main" "deb $mirror $suite-updates main" "deb $security $suite-security main" ||
  cannot "mmdebstrap failed (see above): is Debian's archive ($mirror) reachable?"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# The root shares this machine's name: sudo looks it up.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"

home=/root
if [ -n "$as_user" ]; then
  home=/home/$as_user
  chroot "$root" /bin/sh -c "useradd --create-home --shell /bin/bash $as_user &&
      echo '$as_user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$as_user" ||
    cannot "could not give it a user with sudo"
fi
git clone --quiet --no-hardlinks "$repo" "$root$home/pipvane" || cannot "could not clone $repo into it"
[ -n "$as_user" ] && chroot "$root" chown -R "$as_user:" "$home/pipvane"
say "root made in $((SECONDS - start)) s; running '$command' in $home/pipvane as ${as_user:-root}"

start=$SECONDS
status=0
unshare --mount --pid --fork --kill-child /bin/bash -c '
  set -e
  root=$1 home=$2 user=$3 command=$4
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
  mount --rbind /sys "$root/sys"
  env=(env -i HOME="$home" USER="${user:-root}" LOGNAME="${user:-root}" LANG=C.UTF-8 TERM="${TERM:-dumb}"
       PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  as=()
  [ -n "$user" ] && as=(runuser -u "$user" --)
  exec chroot "$root" "${as[@]}" "${env[@]}" /bin/bash -c "cd ~/pipvane && $command"
' test-on-debian "$root" "$home" "$as_user" "$command" || status=$?
say "'$command' on Debian $number ended with status $status after $((SECONDS - start)) s"
exit $status
