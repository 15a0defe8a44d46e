# Keeps the names of the tests that failed in each ctest run of a script and prints them at its end: the
# names ctest lists after its run lie far up a long log, above the sanitizer build, the fuzzing and
# whatever else follows, and a log cut to its last lines must still say which failed.
#   forget_failed_tests DIR       before ctest runs in DIR (a list from an earlier run must not count)
#   note_failed_tests PHASE DIR   after it: keeps the names of the tests ctest saw fail there
#   print_failed_tests            the names, each with its phase; nothing when none failed
TAVIREL_FAILED_TESTS=()

forget_failed_tests() {
  rm -f "$1/Testing/Temporary/LastTestsFailed.log"
}

note_failed_tests() {
  local list="$2/Testing/Temporary/LastTestsFailed.log" line
  [ -f "$list" ] || return 0
  # Each line is the test's number, a colon and its name.
  while IFS= read -r line; do
    [ -z "$line" ] || TAVIREL_FAILED_TESTS+=("$1: ${line#*:}")
  done <"$list"
}

print_failed_tests() {
  [ ${#TAVIREL_FAILED_TESTS[@]} -gt 0 ] || return 0
  local name
  echo "Failed tests (${#TAVIREL_FAILED_TESTS[@]}):"
  for name in "${TAVIREL_FAILED_TESTS[@]}"; do echo "  $name"; done
}
