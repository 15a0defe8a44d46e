# Debian packages, one list for building and one for the test services. Later work adds names here.
TAVIREL_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config mold
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev qt6-qpa-plugins
  libevdev-dev libudev-dev libpulse-dev
  libx11-dev libxtst-dev libxrandr-dev libxi-dev libxfixes-dev libxau-dev libxcb-shape0-dev
  libsodium-dev libarchive-dev zlib1g-dev libcurl4-openssl-dev nlohmann-json3-dev adwaita-icon-theme fonts-dejavu-core fonts-noto-color-emoji
)
TAVIREL_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xcompmgr trayer xdotool imagemagick openbox
  pulseaudio pulseaudio-utils dbus-daemon python3 openssl minisign acl
  at-spi2-core python3-pyatspi
)
# Peers for the side-by-side benchmarks (bench/idle).
TAVIREL_BENCH_PACKAGES=(
  copyq
)
# The fuzz targets: clang with its sanitizer and libFuzzer runtimes.
TAVIREL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

source "${BASH_SOURCE[0]%/*}/root.sh"

# Installs only what is missing; works as root or through sudo, without a terminal. A user whose sudo
# asks for a password is asked for it where a terminal is there to type it; where sudo cannot be used at
# all (not installed, or refusing this user, whom it would otherwise ask for a password in vain), the
# command says which packages to install and how, and fails.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local access sudo=()
  access=$(root_access)
  case "$access" in
    root) ;;
    sudo) sudo=(sudo -n) ;;
    missing)
      _packages_by_hand "sudo is not installed" "$access" "${missing[@]}"
      return 1
      ;;
    refused)
      _packages_by_hand "sudo does not let this user run commands as root" "$access" "${missing[@]}"
      return 1
      ;;
    password)
      if [ -t 0 ]; then
        sudo=(sudo)
      else
        _packages_by_hand "sudo asks for a password and there is no terminal to type it" "$access" "${missing[@]}"
        return 1
      fi
      ;;
  esac
  echo "Installing: ${missing[*]}"
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
     ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
    _packages_by_hand "installing them failed" "$access" "${missing[@]}"
    return 1
  fi
}

_packages_by_hand() { # why, access (root_access), packages...
  local why=$1 access=$2
  shift 2
  {
    echo "Tavirel needs these Debian packages, and $why. Install them as root, then run the same command again:"
    echo "  apt-get install $*"
    [ "$access" = root ] || {
      echo "From your own account:"
      print_as_root "$access" "apt-get install $*"
    }
  } >&2
}
