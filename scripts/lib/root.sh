# Running commands as root: as root itself, through sudo where it serves this user, and the su line
# for a user whom sudo does not serve (a Debian installed with a root password gives its user no sudo).

# One word quoted for any POSIX shell: inside single quotes nothing is special but the quote itself,
# written '\'' (end the quotes, an escaped quote, quotes again).
shell_quote() {
  local quote="'\\''"
  printf "'%s'" "${1//\'/"$quote"}"
}

# How this user reaches root, asked without a terminal and without a password:
#   root      this is root
#   sudo      sudo runs commands without asking for a password
#   password  sudo asks for this user's password
#   refused   sudo lets this user run nothing as root (no entry in its sudoers rules)
#   missing   sudo is not installed
# sudo answers `-n -v` without a password for a user it has no rule for ("may not run sudo"); for one
# it has a rule for, it asks for the password, which -n turns into a refusal of its own. Its words are
# asked for in the C locale.
root_access() {
  if [ "$(id -u)" -eq 0 ]; then
    echo root
  elif ! command -v sudo >/dev/null 2>&1; then
    echo missing
  elif sudo -n true 2>/dev/null; then
    echo sudo
  else
    local said
    said=$(LC_ALL=C LANGUAGE= sudo -n -v 2>&1 </dev/null || true)
    case "$said" in
      *"may not run sudo"*) echo refused ;;
      *) echo password ;;
    esac
  fi
}

# Prints the lines a person types to run the shell commands $2… (one step each) as root, each line
# indented by two spaces: where sudo may serve (access $1 is "sudo" or "password") the steps through sudo,
# then the su line, which runs them all as root and asks for root's password; as root, the steps alone.
# `su -` gives root's own PATH, which holds /usr/sbin.
print_as_root() { # access, step...
  local access=$1
  shift
  local plain="" with_sudo="" step
  for step in "$@"; do
    plain+="${plain:+ && }$step"
    with_sudo+="${with_sudo:+ && }sudo $step"
  done
  case "$access" in
    root)
      echo "  $plain"
      return 0
      ;;
    sudo | password)
      echo "  $with_sudo"
      echo "or, without sudo, through su (it asks for root's password):"
      ;;
  esac
  echo "  su - -c $(shell_quote "$plain")"
}

# Installs the touchpad rule $1 as /etc/udev/rules.d/60-tavirel-touchpad.rules and applies it, where
# this user may without a password (as root, or through sudo -n); otherwise prints the commands that
# do, in the forms this user can run. Never asks for a password.
install_touchpad_rule() { # rule file
  local rule=$1 installed=/etc/udev/rules.d/60-tavirel-touchpad.rules
  cmp -s "$rule" "$installed" && return 0
  local steps=("install -D -m 644 $(shell_quote "$rule") $installed" "udevadm control --reload"
    "udevadm trigger --subsystem-match=input")
  local access as_root=()
  access=$(root_access)
  case "$access" in
    root) ;;
    sudo) as_root=(sudo -n) ;;
    *)
      echo "To let Tavirel read the touchpad, run once:"
      print_as_root "$access" "${steps[@]}"
      return 0
      ;;
  esac
  if "${as_root[@]}" install -D -m 644 "$rule" "$installed"; then
    # Without udev (a container) the rule waits for the next boot.
    if command -v udevadm >/dev/null; then
      "${as_root[@]}" udevadm control --reload && "${as_root[@]}" udevadm trigger --subsystem-match=input || true
    fi
    echo "Installed the touchpad rule $installed."
  else
    {
      echo "Could not install the touchpad rule; run:"
      print_as_root "$access" "${steps[@]}"
    } >&2
  fi
}
