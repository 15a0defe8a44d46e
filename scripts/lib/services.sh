# Starts and stops the services that test labels need. Everything lives in one temporary folder and
# every process started here is stopped by stop_services.
TAVIREL_SERVICE_DIR=""
TAVIREL_SERVICE_PIDS=()

_service_dir() {
  [ -n "$TAVIREL_SERVICE_DIR" ] || TAVIREL_SERVICE_DIR=$(mktemp -d /tmp/tavirel-services.XXXXXX)
}

_wait_for() { # tries a command for up to ten seconds
  local i
  for i in $(seq 1 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "service did not come up: $*" >&2
  return 1
}

# The test display is :$TAVIREL_XVFB_DISPLAY (97 unless set), below 1000: a test that needs an X server
# of its own takes displays whole thousands above it (1000, 2000 ...), which no other run's test display
# nor screen-look's (200-260) can be.
start_x11() {
  _service_dir
  case "${TAVIREL_XVFB_DISPLAY:-97}" in
    [0-9] | [1-9][0-9] | [1-9][0-9][0-9]) ;;
    *) echo "TAVIREL_XVFB_DISPLAY must be a number below 1000" >&2; return 1 ;;
  esac
  local display=":${TAVIREL_XVFB_DISPLAY:-97}"
  Xvfb "$display" -screen 0 1440x900x24 +extension RANDR +extension Composite -nolisten tcp \
    >"$TAVIREL_SERVICE_DIR/xvfb.log" 2>&1 &
  TAVIREL_SERVICE_PIDS+=($!)
  export DISPLAY=$display
  _wait_for xdpyinfo
  xcompmgr >"$TAVIREL_SERVICE_DIR/xcompmgr.log" 2>&1 &
  TAVIREL_SERVICE_PIDS+=($!)
  trayer --edge top --align right --widthtype request --height 24 >"$TAVIREL_SERVICE_DIR/trayer.log" 2>&1 &
  TAVIREL_SERVICE_PIDS+=($!)
}

start_dbus() {
  _service_dir
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$TAVIREL_SERVICE_DIR/system_bus_socket" \
    >"$TAVIREL_SERVICE_DIR/dbus.log" 2>&1 &
  TAVIREL_SERVICE_PIDS+=($!)
  # The tests' fake login1 and the code under test meet on this bus, standing in for the system bus.
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$TAVIREL_SERVICE_DIR/system_bus_socket"
  _wait_for test -S "$TAVIREL_SERVICE_DIR/system_bus_socket"
}

# The accessibility bus a screen reader reads (the atspi label): a session bus of its own on which
# at-spi-bus-launcher serves org.a11y.Bus, as in a desktop session. Its address is exported as
# TAVIREL_ATSPI_BUS, not as DBUS_SESSION_BUS_ADDRESS: only what a test points at it meets it (the
# program through ProgramRun::useAccessibilityBus, the client of tests/support/AtspiClient.h). The
# launcher runs without DISPLAY, so it puts no AT_SPI_BUS property on the test display, through which
# every Qt program there would turn its accessibility on; its home and runtime folders are ours.
start_atspi() {
  _service_dir
  local dir="$TAVIREL_SERVICE_DIR/atspi"
  mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/session_bus_socket" \
    >"$dir/dbus.log" 2>&1 &
  TAVIREL_SERVICE_PIDS+=($!)
  _wait_for test -S "$dir/session_bus_socket"
  export TAVIREL_ATSPI_BUS="unix:path=$dir/session_bus_socket"
  env -u DISPLAY HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CACHE_HOME="$dir/home/cache" \
    XDG_CONFIG_HOME="$dir/home/config" GSETTINGS_BACKEND=memory DBUS_SESSION_BUS_ADDRESS="$TAVIREL_ATSPI_BUS" \
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/launcher.log" 2>&1 &
  TAVIREL_SERVICE_PIDS+=($!)
  _wait_for env DBUS_SESSION_BUS_ADDRESS="$TAVIREL_ATSPI_BUS" dbus-send --session --print-reply \
    --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}

start_pulse() {
  _service_dir
  mkdir -p "$TAVIREL_SERVICE_DIR/home" "$TAVIREL_SERVICE_DIR/runtime"
  chmod 700 "$TAVIREL_SERVICE_DIR/runtime"
  export TAVIREL_PULSE_HOME="$TAVIREL_SERVICE_DIR/home"
  export TAVIREL_PULSE_LOG="$TAVIREL_SERVICE_DIR/pulse.log"
  export XDG_RUNTIME_DIR="$TAVIREL_SERVICE_DIR/runtime"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  _launch_pulse
  TAVIREL_SERVICE_PIDS+=($!)
  TAVIREL_PULSE_OURS=1 # not exported: a test command run inside the tests inherits the server, not its end
  _wait_for env HOME="$TAVIREL_PULSE_HOME" pactl info
}

_launch_pulse() { # extra pulseaudio arguments go ahead of the usual modules
  HOME="$TAVIREL_PULSE_HOME" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit=false \
    "$@" --load=module-null-sink --load=module-native-protocol-unix \
    >>"$TAVIREL_PULSE_LOG" 2>&1 </dev/null &
}

_pulse_stopped() { ! HOME="$TAVIREL_PULSE_HOME" pulseaudio --check; }

# restart_pulse [ARGUMENT...] stops the PulseAudio server that start_pulse made (when it still runs) and
# starts it again with the same command line and environment, as when the user's sound server restarts.
# Arguments are added ahead of the usual modules, so a test can restart it with other sinks before the
# usual one (--load="module-null-sink sink_name=first"). Tests call it from their own process (the
# variables start_pulse exported are all it needs); stop_services stops the new server.
restart_pulse() {
  [ -n "${TAVIREL_PULSE_HOME:-}" ] || { echo "restart_pulse: no test PulseAudio server" >&2; return 1; }
  if ! _pulse_stopped; then
    HOME="$TAVIREL_PULSE_HOME" pulseaudio --kill || return 1
    _wait_for _pulse_stopped || return 1
  fi
  _launch_pulse "$@"
  _wait_for env HOME="$TAVIREL_PULSE_HOME" pactl info
}

# start_services_for LABEL... starts what those labels need.
start_services_for() {
  local label
  for label in "$@"; do
    case "$label" in
      x11) start_x11 ;;
      dbus) start_dbus ;;
      pulse) start_pulse ;;
      atspi) start_atspi ;;
    esac
  done
}

stop_services() {
  local pid
  # The server may have been restarted by a test, so it is stopped by its pid file, not only by pid;
  # only the one this shell started, never one whose variables it inherited.
  if [ -n "${TAVIREL_PULSE_OURS:-}" ] && [ -n "${TAVIREL_PULSE_HOME:-}" ]; then
    HOME="$TAVIREL_PULSE_HOME" pulseaudio --kill 2>/dev/null && { _wait_for _pulse_stopped || true; }
    unset TAVIREL_PULSE_HOME TAVIREL_PULSE_LOG TAVIREL_PULSE_OURS
  fi
  for pid in "${TAVIREL_SERVICE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${TAVIREL_SERVICE_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  TAVIREL_SERVICE_PIDS=()
  [ -n "$TAVIREL_SERVICE_DIR" ] && rm -rf "$TAVIREL_SERVICE_DIR"
  TAVIREL_SERVICE_DIR=""
}
