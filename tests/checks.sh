# The shell tests' checks, sourced by each: `check DESCRIPTION COMMAND...`
# runs the command and prints "ok" or "FAIL" with the description; `fail
# DESCRIPTION` counts a failure found another way; the test's status is
# `checks_passed`.
failures=0
pass() { echo "ok   - $1"; }
fail() {
  echo "FAIL - $1"
  failures=$((failures + 1))
}
check() {
  description=$1
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}
checks_passed() { [ "$failures" = 0 ]; }
