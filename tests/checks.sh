# The shell tests' checks, sourced by each: `check DESCRIPTION COMMAND...`
# runs the command and prints "ok" or "FAIL" with the description; the
# test's status is `checks_passed`.
failures=0
check() {
  description=$1
  shift
  if "$@"; then echo "ok   - $description"; else echo "FAIL - $description"; failures=$((failures + 1)); fi
}
checks_passed() { [ "$failures" = 0 ]; }
