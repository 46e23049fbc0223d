#!/usr/bin/env bash
# The real game played for a few seconds under strace: it opens no file for writing and changes
# no file outside the system's own temporary, device and process files, its only sockets go to
# the X display, the sound server and the desktop bus on this machine, and it runs no program
# (no dbus-launch starting a bus that would outlive it, which strace would wait for).
# Usage: nothing_written_test.sh <pipvane>
source "$(dirname "$0")/lib.sh"

copy_game
TRACE="$WORK/trace"
REAL_GAME=$GAME
# The lib starts "$GAME"; this wrapper puts strace between. The game finds its folder through
# /proc/self/exe, so where the wrapper lies does not matter.
seccomp=()
strace --seccomp-bpf -f -o /dev/null true 2>/dev/null && seccomp=(--seccomp-bpf)
cat >"$WORK/traced" <<EOF
#!/usr/bin/env bash
exec strace -f -qq ${seccomp[*]} -o "$TRACE" \
  -e trace=execve,execveat,open,openat,openat2,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat,truncate,chmod,fchmodat,mknod,mknodat,socket,connect,bind,listen,sendto,sendmsg \
  "$REAL_GAME"
EOF
chmod +x "$WORK/traced"
GAME="$WORK/traced"
# LeakSanitizer can't run under a tracer; the other runs of the game look for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_display
touch "$WORK/before"
start_game
check "a placement is taken" place_and_see_score 4 4
for _ in 1 2 3; do right_click; done
key x space z
point 600 500
release_left
xdotool mousedown 1 mousemove 0 0 mouseup 1
point_cell 6 1
release_left
settle 1
quit_by_escape
check "Escape ends the game with status 0 (got $EXIT_STATUS)" test "$EXIT_STATUS" = 0
check "the trace was written" test -s "$TRACE"

# The first is strace starting the game; every other, found or not, is a program the game ran.
programs=$(grep -E '^[0-9]+ +execve(at)?\(' "$TRACE" | tail -n +2 | grep -oE 'execve(at)?\([^,]*' | sort -u | tr '\n' ' ' || true)
check "it runs no other program${programs:+: $programs}" test -z "$programs"

home=${HOME:-/nonexistent}
xauth_file=${XAUTHORITY:-$home/.Xauthority}
# Where the system keeps its own temporary, device and process files; the sound server's client
# keeps its folder in the home and points it at its runtime folder.
allowed_path() {
  case "$1" in
    /tmp/* | /dev/* | /proc/* | /run/user/* | /var/tmp/* | "$XDG_RUNTIME_DIR"/*) return 0 ;;
    "$xauth_file" | "$xauth_file"-*) return 0 ;;
    "$home/.config/pulse" | "$home/.config/pulse/"* | "$home/.pulse" | "$home/.pulse/"* | "$home/.pulse-cookie") return 0 ;;
  esac
  return 1
}

# Opens for writing: a write mode or a creating flag, whatever the result.
writes=$(grep -E '(open|openat|openat2)\(' "$TRACE" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' |
  sed -E 's/^[0-9]+ +[a-z0-9]+\([^"]*"([^"]*)".*/\1/' | sort -u || true)
# Calls that make, move, remove or change a file: every path they name.
changes=$(grep -E '^[0-9]+ +(creat|rename|renameat|renameat2|unlink|unlinkat|mkdir|mkdirat|rmdir|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat|mknod|mknodat)\(' "$TRACE" |
  grep -oE '"[^"]*"' | tr -d '"' | sort -u || true)
bad_files=""
while IFS= read -r path; do
  [ -z "$path" ] && continue
  if allowed_path "$path"; then echo "  allowed: $path"; else bad_files+=" $path"; fi
done <<<"$writes
$changes"
check "no file opened for writing or changed outside the system's own${bad_files:+:$bad_files}" test -z "$bad_files"

families=$(grep -oE 'socket\((AF_[A-Z0-9]+|[0-9]+)' "$TRACE" | sed 's/socket(//' | sort -u | tr '\n' ' ' || true)
echo "  socket families: $families"
bad_families=""
for family in $families; do
  # AF_NETLINK talks to the kernel (device events), not to any network.
  case "$family" in AF_UNIX | AF_LOCAL | AF_NETLINK) ;; *) bad_families+=" $family" ;; esac
done
check "no network socket${bad_families:+:$bad_families}" test -z "$bad_families"

peers=$(grep -E '^[0-9]+ +(connect|sendto|sendmsg|bind)\(' "$TRACE" | grep -oE 'sun_path=@?"[^"]*"|sin6?_addr|nl_pid' | sort -u || true)
bad_peers=""
while IFS= read -r peer; do
  [ -z "$peer" ] && continue
  path=$(echo "$peer" | sed -E 's/^sun_path=@?"(.*)"$/\1/')
  case "$path" in
    nl_pid) ;;  # the kernel
    /tmp/.X11-unix/X*) echo "  display: $path" ;;
    */pulse/native | /tmp/pulse-*/native | */pipewire-0 | */jack*) echo "  sound server: $path" ;;
    /run/dbus/system_bus_socket | /var/run/dbus/system_bus_socket | /run/user/*/bus | "$XDG_RUNTIME_DIR"/bus) echo "  desktop bus: $path" ;;
    *) bad_peers+=" $peer" ;;
  esac
done <<<"$peers"
check "its sockets go only to the display, the sound server and the desktop bus${bad_peers:+:$bad_peers}" test -z "$bad_peers"
binds=$(grep -cE '^[0-9]+ +(bind|listen)\(.*AF_INET' "$TRACE" || true)
check "it listens on no network port" test "$binds" = 0

written=$(find "$WORK/game" "$WORK/elsewhere" -mindepth 1 -newer "$WORK/before" -print)
check "nothing new in the game's folder or where it was started${written:+: $written}" test -z "$written"
finish
