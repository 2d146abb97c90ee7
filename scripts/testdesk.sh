#!/usr/bin/env bash
# The test desktop: a private X server with a window manager, a tray host and
# a notification daemon, a private D-Bus session bus, and a PulseAudio daemon
# with a null sink whose monitor can be recorded.
#
#   scripts/testdesk.sh start   start everything (does nothing when it runs)
#   scripts/testdesk.sh stop    stop what start started, by the recorded pids
#   scripts/testdesk.sh pulse-kill   kill the sound server, as a crash would
#   scripts/testdesk.sh pulse-start  start it again, at the same address
#
# Everything lives under $ETEROFON_TESTDESK_DIR (default
# ${TMPDIR:-/tmp}/eterofon-testdesk-<uid>). start writes $ETEROFON_TESTDESK_DIR/env,
# to be sourced by whoever runs the tests; it exports DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER, ETEROFON_PULSE_MONITOR,
# ETEROFON_NOTIFY_LOG, ETEROFON_TESTDESK_DIR and XDG_RUNTIME_DIR.
set -euo pipefail

dir=${ETEROFON_TESTDESK_DIR:-${TMPDIR:-/tmp}/eterofon-testdesk-$(id -u)}
pids=$dir/pids
sink=eterofon_null

die() { echo "testdesk: $*" >&2; exit 1; }

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 20 ms.
wait_for() {
  local limit=$1 what=$2; shift 2
  local tries=$((limit * 50))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [[ $tries -gt 0 ]] || die "$what did not come up (see $dir/*.log)"
    sleep 0.02
  done
}

record() { echo "$1 $2" >>"$pids"; }

# A recorded pid counts only while it still runs the program it was started as.
alive() {
  local name=$1 pid=$2 comm
  comm=$(cat "/proc/$pid/comm" 2>/dev/null) || return 1
  [[ "$comm" == "${name:0:15}" ]]
}

all_alive() {
  [[ -s "$pids" && -f "$dir/env" ]] || return 1
  local name pid
  while read -r name pid; do
    alive "$name" "$pid" || return 1
  done <"$pids"
}

stop() {
  [[ -f "$pids" ]] || return 0
  local name pid left
  # Reverse start order: clients go before the servers they talk to.
  while read -r name pid; do
    if alive "$name" "$pid"; then kill -TERM "$pid" 2>/dev/null || true; fi
  done < <(tac "$pids")
  for _ in $(seq 100); do
    left=0
    while read -r name pid; do
      alive "$name" "$pid" && left=1
    done <"$pids"
    [[ $left -eq 0 ]] && break
    sleep 0.02
  done
  while read -r name pid; do
    if alive "$name" "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  done <"$pids"
  rm -f "$pids" "$dir/env"
}

start_pulse() {
  mkdir -p "$dir/pulse-home" "$dir/runtime/pulse"
  cat >"$dir/pulse.pa" <<EOF
load-module module-null-sink sink_name=$sink sink_properties=device.description=Eterofon-test
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/pulse.sock
set-default-sink $sink
EOF
  HOME=$dir/pulse-home XDG_RUNTIME_DIR=$dir/runtime \
    pulseaudio -n -F "$dir/pulse.pa" --exit-idle-time=-1 --daemonize=no \
    --use-pid-file=no --disallow-module-loading=no --log-target=stderr \
    </dev/null >"$dir/pulse.log" 2>&1 &
  record pulseaudio $!
  wait_for 10 PulseAudio env PULSE_SERVER="unix:$dir/pulse.sock" pactl info
}

# The running PulseAudio goes away at once (SIGKILL: no goodbye to its
# clients) and leaves the list of pids.
kill_pulse() {
  local name pid
  [[ -f "$pids" ]] || die "not running in $dir"
  while read -r name pid; do
    if [[ $name == pulseaudio ]] && alive "$name" "$pid"; then
      kill -KILL "$pid"
      while alive "$name" "$pid"; do sleep 0.02; done
    fi
  done <"$pids"
  sed -i '/^pulseaudio /d' "$pids"
  rm -f "$dir/pulse.sock"
}

start_x() {
  local fifo=$dir/display display
  rm -f "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
    3>"$fifo" </dev/null >"$dir/xvfb.log" 2>&1 &
  record Xvfb $!
  wait_for 10 "Xvfb's display number" test -s "$fifo"
  display=":$(head -n1 "$fifo")"
  export DISPLAY=$display
  wait_for 10 Xvfb xdpyinfo
  # Without this Ctrl+Alt+F12 is the server's switch to virtual terminal 12
  # and never reaches a client.
  setxkbmap -option srvrkeys:none
}

start_bus() {
  local pid
  pid=$(dbus-daemon --session --fork --nopidfile --print-pid \
    --address="unix:path=$dir/bus" </dev/null 2>"$dir/dbus.log")
  record dbus-daemon "$pid"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
  wait_for 10 "the session bus" dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
# The tray host sets _NET_SYSTEM_TRAY_ORIENTATION on the window that owns the
# tray selection just before it takes the selection.
tray_ready() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xprop -id "$w" _NET_SYSTEM_TRAY_ORIENTATION 2>/dev/null | grep -q '= ' && return 0
  done
  return 1
}
notifications_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
    /org/freedesktop/Notifications org.freedesktop.Notifications.GetServerInformation
}

start_desktop() {
  openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
  record openbox $!
  wait_for 10 openbox wm_ready
  tint2 </dev/null >"$dir/tint2.log" 2>&1 &
  record tint2 $!
  wait_for 10 tint2 tray_ready
  # The capture first, so that no Notify call is missed once dunst answers.
  : >"$dir/notify.log"
  dbus-monitor --session \
    "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    "type='method_call',interface='org.freedesktop.Notifications',member='CloseNotification'" \
    "type='method_return',sender='org.freedesktop.Notifications'" \
    </dev/null >"$dir/notify.log" 2>"$dir/dbus-monitor.log" &
  record dbus-monitor $!
  wait_for 10 dbus-monitor test -s "$dir/notify.log"
  dunst </dev/null >"$dir/dunst.log" 2>&1 &
  record dunst $!
  wait_for 10 dunst notifications_ready
}

write_env() {
  {
    printf 'export ETEROFON_TESTDESK_DIR=%q\n' "$dir"
    printf 'export DISPLAY=%q\n' "$DISPLAY"
    printf 'export DBUS_SESSION_BUS_ADDRESS=%q\n' "$DBUS_SESSION_BUS_ADDRESS"
    printf 'export PULSE_SERVER=%q\n' "unix:$dir/pulse.sock"
    printf 'export ETEROFON_PULSE_MONITOR=%q\n' "$sink.monitor"
    printf 'export ETEROFON_NOTIFY_LOG=%q\n' "$dir/notify.log"
    printf 'export XDG_RUNTIME_DIR=%q\n' "$XDG_RUNTIME_DIR"
  } >"$dir/env.tmp"
  mv "$dir/env.tmp" "$dir/env"
}

start() {
  mkdir -p "$dir"
  if all_alive; then
    echo "testdesk: running in $dir"
    return 0
  fi
  stop
  : >"$pids"
  # A start that fails half-way leaves nothing running.
  trap 'stop' EXIT
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$dir/runtime}
  export XDG_CONFIG_HOME=$dir/config
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Nothing of the caller's desktop may leak into ours.
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SERVER
  start_pulse
  start_x
  start_bus
  start_desktop
  write_env
  trap - EXIT
  echo "testdesk: started in $dir (source $dir/env)"
}

case ${1:-} in
  start) start ;;
  stop) stop ;;
  pulse-kill) kill_pulse ;;
  pulse-start)
    [[ -f "$pids" ]] || die "not running in $dir"
    grep -q '^pulseaudio ' "$pids" && die "PulseAudio runs already"
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$dir/runtime}
    start_pulse
    ;;
  *) echo "usage: $0 start|stop|pulse-kill|pulse-start" >&2; exit 2 ;;
esac
