# Times the phases of a script and prints them, one line each, so a slow phase shows at once.
#   begin_phase NAME … end_phase      time what runs between them
#   print_phases                      the lines, in the order the phases ran
TAVIREL_PHASE_NAMES=()
TAVIREL_PHASE_SECONDS=()
TAVIREL_PHASE_NAME=""
TAVIREL_PHASE_START=0

begin_phase() {
  TAVIREL_PHASE_NAME=$1
  TAVIREL_PHASE_START=$SECONDS
}

end_phase() {
  [ -n "$TAVIREL_PHASE_NAME" ] || return 0
  TAVIREL_PHASE_NAMES+=("$TAVIREL_PHASE_NAME")
  TAVIREL_PHASE_SECONDS+=($((SECONDS - TAVIREL_PHASE_START)))
  TAVIREL_PHASE_NAME=""
}

print_phases() {
  end_phase # a phase cut short by a failure still shows how far it came
  [ ${#TAVIREL_PHASE_NAMES[@]} -gt 0 ] || return 0
  local i total=0
  echo "Phases (on $(nproc) cores):"
  for i in "${!TAVIREL_PHASE_NAMES[@]}"; do
    printf '  %-16s %4d min %02d s\n' "${TAVIREL_PHASE_NAMES[$i]}" $((TAVIREL_PHASE_SECONDS[i] / 60)) \
      $((TAVIREL_PHASE_SECONDS[i] % 60))
    total=$((total + TAVIREL_PHASE_SECONDS[i]))
  done
  printf '  %-16s %4d min %02d s\n' total $((total / 60)) $((total % 60))
}
