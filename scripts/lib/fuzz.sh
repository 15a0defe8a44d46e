# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of their own, and runs each for a bounded time from its seed corpus. Any finding (a
# crash, a sanitizer report, a broken property, a leak, an input that takes too long) fails the run and
# leaves the input that caused it in the build folder's fuzz-findings/. Needs packages.sh sourced.
#
# Seeds in fuzz/bound/<name>/ (inputs as large as a bound the target checks) are each run once before
# the timed run from fuzz/corpus/<name>/.
#
# TAVIREL_FUZZ_SECONDS: how long each target runs (default 30 when CI=true, else 5; 0 skips fuzzing).
# TAVIREL_FUZZ_BUILD_DIR: the build folder (default build-fuzz beside the sources).
# TAVIREL_FUZZ_LOG=1: the settings target prints the suite's log lines too (replaying one input).

# fuzz_seconds: how long each target runs.
fuzz_seconds() {
  local seconds=${TAVIREL_FUZZ_SECONDS:-5}
  [ -z "${TAVIREL_FUZZ_SECONDS:-}" ] && [ "${CI:-}" = "true" ] && seconds=30
  echo "$seconds"
}

# build_fuzzers SOURCE_DIR: the fuzz targets and the libraries they link, nothing else.
build_fuzzers() {
  local here=$1
  install_packages "${TAVIREL_FUZZ_PACKAGES[@]}" || return 1
  local build=${TAVIREL_FUZZ_BUILD_DIR:-$here/build-fuzz}
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIREL_FUZZ=ON \
    >/dev/null || return 1
  cmake --build "$build" --parallel "$(nproc)" --target fuzzers
}

# run_fuzzers SOURCE_DIR: each target of the build for fuzz_seconds, after its seeds at a bound.
run_fuzzers() {
  local here=$1 seconds
  seconds=$(fuzz_seconds)
  local build=${TAVIREL_FUZZ_BUILD_DIR:-$here/build-fuzz}
  local findings=$build/fuzz-findings work status=0 source name bound
  mkdir -p "$findings"
  work=$(mktemp -d /tmp/tavirel-fuzz.XXXXXX)
  for source in "$here"/fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    mkdir -p "$work/$name"
    # Seeds as large as a bound (a settings file of 1 MiB) run once each, on their own: among the
    # seeds below, the largest sets libFuzzer's length limit, and every input would grow to theirs.
    bound=$here/fuzz/bound/$name
    if [ -d "$bound" ]; then
      if "$build/fuzz/fuzz_$name" -timeout=10 "$bound"/* >"$work/$name-bound.log" 2>&1; then
        echo "fuzz_$name: the seeds at a bound ($(find "$bound" -type f | wc -l)) run once, no finding"
      else
        tail -n 60 "$work/$name-bound.log" >&2
        echo "fuzz_$name: FINDING in a seed at a bound (fuzz/bound/$name/)" >&2
        status=1
      fi
    fi
    # New inputs go to a scratch folder; the seeds in the tree are only read.
    if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$work/$name" "$here/fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
      echo "fuzz_$name: $(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log") runs in ${seconds} s, no finding"
    else
      tail -n 60 "$work/$name.log" >&2
      echo "fuzz_$name: FINDING; the input is kept in $findings/" >&2
      status=1
    fi
  done
  rm -rf "$work"
  return $status
}
