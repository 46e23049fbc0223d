#!/usr/bin/env bash
# Runs a command of the README in a fresh minimal Debian root, as a new user of that release would:
# the root is made with mmdebstrap, this project's last commit is cloned into it, and the command
# runs there in a clean environment. The root and its mounts go when it ends, also on failure.
#
# Usage: tools/test-on-debian.sh [--user] [--include PKG,...] RELEASE COMMAND [ARG...]
#   RELEASE    12, 13, bookworm or trixie
#   COMMAND    run in the clone with its arguments as given, e.g. ./test.sh, ./play.sh, or
#              bash -c '...' for a line of shell
#   --user     run it as a user of its own who has sudo, not as root
#   --include  packages the root gets beside git (e.g. zenity, as a desktop has it)
# Needs root (mmdebstrap, chroot and mounts) and Debian's archive. Exits with the command's
# status, or 125 when the root could not be made.
set -euo pipefail

usage() { sed -n '5,11s/^# \{0,1\}//p' "$0" >&2; exit 125; }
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
# The command as it would be typed, for the messages only: it runs from "$@" itself.
shown=$(printf '%q ' "$@")
shown=${shown% }
say() { echo "test-on-debian.sh: $*"; }
cannot() { say "cannot make the Debian $number root: $*" >&2; exit 125; }

[ "$(id -u)" -eq 0 ] || cannot "this needs root (mmdebstrap, chroot and mounts)"
# Root may run this on a checkout another user owns; git's ownership check is lifted for this
# checkout and these commands only, not in anyone's git config. A local clone checks the source's
# git folder twice, in clone and in the upload-pack it starts with a cleared environment.
checkout=$(cd "$(dirname "$0")/.." && pwd -P) || cannot "cannot find the checkout this tool is in"
repo=$(git -c safe.directory="$checkout" -C "$checkout" rev-parse --show-toplevel) ||
  cannot "$checkout is not a git checkout git can read"
git_dir=$(git -c safe.directory="$checkout" -C "$checkout" rev-parse --absolute-git-dir) ||
  cannot "$checkout has no git folder git can read"
if ! command -v mmdebstrap >/dev/null; then
  say "installing mmdebstrap"
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap; } ||
    cannot "mmdebstrap is not installed and apt-get could not install it"
fi

mirror=${PIPVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${PIPVANE_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
# On disk rather than in /tmp, which may be memory: a root with both builds takes a few GB. Beside
# the root, outside it, a file where the steps inside the namespace say how far they got.
work=$(mktemp -d "${TMPDIR:-/var/tmp}/debian-$number.XXXXXX") || cannot "mktemp could not make a folder for it"
root=$work/root
started=$work/started
mkdir "$root" || cannot "could not make $root"
# The mounts live in a namespace of their own that dies with the command, so by the time this
# runs nothing is mounted under the root and removing it cannot reach the host's /dev or /sys.
trap 'rm -rf --one-file-system "$work"' EXIT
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
# A system that has booted has a machine id; mmdebstrap leaves the root none. Without one, libdbus
# never runs dbus-launch for a program that finds no session bus, as it would on a desktop.
{ [ -s "$root/etc/machine-id" ] && [ "$(cat "$root/etc/machine-id")" != uninitialized ]; } ||
  tr -d - </proc/sys/kernel/random/uuid >"$root/etc/machine-id" || cannot "could not give it a machine id"
# The root shares this machine's name: sudo looks it up.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts" || cannot "could not write its /etc/hosts"

home=/root
if [ -n "$as_user" ]; then
  home=/home/$as_user
  chroot "$root" /bin/sh -c "useradd --create-home --shell /bin/bash $as_user &&
      echo '$as_user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$as_user" ||
    cannot "could not give it a user with sudo"
fi
git -c safe.directory="$git_dir" clone --quiet --no-hardlinks \
    --upload-pack="git -c safe.directory=$(printf %q "$git_dir") upload-pack" "$repo" "$root$home/pipvane" ||
  cannot "could not clone $repo into it"
if [ -n "$as_user" ]; then
  chroot "$root" chown -R "$as_user:" "$home/pipvane" || cannot "could not give the clone to $as_user"
fi
say "root made in $((SECONDS - start)) s; running '$shown' in $home/pipvane as ${as_user:-root}"

# The root sees none of this machine's devices: its /dev is a tmpfs of its own with the few nodes
# a build and the tests use, bound one by one from the host's (the tmpfs itself is nodev, so no
# node made in it later opens anything), a pts and a shm of its own, and /sys read-only. Each step
# writes to fd 3 why it failed, or, last of all in the root, "started"; the command gets no fd 3.
# shellcheck disable=SC2016 # both scripts expand their own variables
in_root='cd ~/pipvane || { echo "no clone in $HOME" >&3; exit 125; }
  echo started >&3
  exec "$@" 3>&-'
start=$SECONDS
status=0
# shellcheck disable=SC2016
unshare --mount --pid --fork --kill-child /bin/bash -c '
  root=$1 home=$2 user=$3 in_root=$4
  shift 4
  fail() { echo "$*" >&3; exit 125; }
  dev=$root/dev
  mount -t tmpfs -o mode=0755,size=1m,nosuid,nodev,noexec tmpfs "$dev" || fail "could not mount a tmpfs on its /dev"
  for node in null zero full random urandom tty; do
    touch "$dev/$node" && mount --bind "/dev/$node" "$dev/$node" || fail "could not bind /dev/$node into it"
  done
  ln -s /proc/self/fd "$dev/fd" && ln -s /proc/self/fd/0 "$dev/stdin" && ln -s /proc/self/fd/1 "$dev/stdout" &&
    ln -s /proc/self/fd/2 "$dev/stderr" && ln -s pts/ptmx "$dev/ptmx" && mkdir "$dev/pts" "$dev/shm" ||
    fail "could not fill its /dev"
  # gid 5 is the tty group on every Debian.
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5,nosuid,noexec devpts "$dev/pts" ||
    fail "could not mount a devpts of its own on its /dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dev/shm" || fail "could not mount a tmpfs on its /dev/shm"
  mount -t proc -o nosuid,nodev,noexec proc "$root/proc" || fail "could not mount /proc in it"
  # A sysfs of its own has none of the mounts under the host /sys (cgroups, debugfs, ...).
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys" || fail "could not mount a read-only /sys in it"
  env=(env -i HOME="$home" USER="${user:-root}" LOGNAME="${user:-root}" LANG=C.UTF-8 TERM="${TERM:-dumb}"
       PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  as=()
  [ -n "$user" ] && as=(runuser -u "$user" --)
  exec chroot "$root" "${as[@]}" "${env[@]}" /bin/bash -c "$in_root" test-on-debian "$@"
' test-on-debian "$root" "$home" "$as_user" "$in_root" "$@" 3>"$started" || status=$?
# Until "started", a status is the namespace's or chroot's; after it, the command's own. A command
# that itself ends with 125 is passed on as it is: only the line above it tells the two apart.
case $(cat "$started" 2>/dev/null) in
  started) ;;
  "") cannot "could not start '$shown' in it (status $status, see above)" ;;
  *) cannot "$(cat "$started")" ;;
esac
say "'$shown' on Debian $number ended with status $status after $((SECONDS - start)) s"
exit $status
