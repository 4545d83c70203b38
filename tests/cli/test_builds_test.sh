#!/usr/bin/env bash
# The programs in bin/ carry none of the test-only crash trigger
# (PC_TEST_CRASH), which only their test builds in tests/crash/ read.
# Usage: test_builds_test.sh BIN_DIR SOURCE_DIR
set -u
bin=$1
crash=$(dirname "$bin")/tests/crash
status=0
for p in sdconv QVflow install sdview qv-language-server; do
  [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p is not built"; status=1; continue; }
  if grep -qa PC_TEST_CRASH "$bin/$p"; then
    echo "FAIL: $bin/$p reads PC_TEST_CRASH"
    status=1
  fi
done
for p in sdconv QVflow install qv-language-server; do
  grep -qa PC_TEST_CRASH "$crash/$p" || { echo "FAIL: $crash/$p has no crash trigger"; status=1; }
done
[ $status = 0 ] && echo "test builds: all checks passed"
exit $status
