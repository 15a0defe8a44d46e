# Debian packages, one list for building and one for the test services. Later work adds names here.
TAVIREL_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config mold
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev qt6-qpa-plugins
  libevdev-dev libudev-dev libpulse-dev
  libx11-dev libxtst-dev libxrandr-dev libxi-dev libxfixes-dev
  libsodium-dev libarchive-dev zlib1g-dev nlohmann-json3-dev adwaita-icon-theme fonts-dejavu-core fonts-noto-color-emoji
)
TAVIREL_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xcompmgr trayer xdotool imagemagick openbox
  pulseaudio pulseaudio-utils dbus-daemon python3 openssl minisign
)
# Peers for the side-by-side benchmarks (bench/idle).
TAVIREL_BENCH_PACKAGES=(
  copyq
)
# The fuzz targets: clang with its sanitizer and libFuzzer runtimes.
TAVIREL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs only what is missing; works as root or through sudo, without a terminal.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo -n"
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}
