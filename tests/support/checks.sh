# shellcheck shell=bash
# The PASS/FAIL lines of the shell suites (release, wine): sourced, never run.
#   pass <what>            counts and prints "PASS: <what>"
#   fail <what> [<why>]    counts and prints "FAIL: <what> -- <why>"
#   checks_summary <suite> prints "<suite>: N passed, M failed"; status 1 on
#                          any failure
passed=0 failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1${2:+ -- $2}"; failed=$((failed + 1)); }
checks_summary() {
  echo "$1: $passed passed, $failed failed"
  ((failed == 0))
}
