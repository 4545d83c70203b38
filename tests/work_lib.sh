# Shared by the tests that run the programs without a terminal (sourced,
# not run by itself; the sourcing script's arguments are BIN_DIR
# SOURCE_DIR): bin and src name those folders, work is a scratch folder
# removed when the script ends, and fail MESSAGE ends the test as failed.
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
