# Sourced by the tests that need a tool outside the project (tmux,
# Chromium).  skip MESSAGE: the test cannot run here, so it is skipped
# (exit 77); in CI (the variable CI is set) a tool that is missing or does
# not work is a failure instead, so that CI never passes without them.
skip() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $* (CI is set: this test may not be skipped)"
        exit 1
    fi
    echo "$*: skipped"
    exit 77
}
