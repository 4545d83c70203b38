#!/usr/bin/env bash
# install: an unattended installation from the sample diskette, its answers
# by name from samples/install/answers.txt.  Drive A is a folder holding the
# sample INSTALL.CFG, drive C an empty "hard disc" folder.  First a dry run
# (its report only; C: stays empty), then the real run with a log.
set -euo pipefail
rm -rf install && mkdir -p install/floppy install/hd
cp "$SAMPLES/install/INSTALL.CFG" install/floppy/
cd install
export PC_HEADLESS=1 PC_DRIVES="A=$PWD/floppy;C=$PWD/hd"
echo "--- dry run ---"
"$BIN/install" --dry-run --answers "$SAMPLES/install/answers.txt" | sed -n '/^Dry run:/,$p'
[ -z "$(ls -A hd)" ] && echo "(C: is still empty)"
echo "--- the real run ---"
"$BIN/install" --answers "$SAMPLES/install/answers.txt" --log install.log
echo "--- C:\\QV\\QV.CFG ---"
tr -d '\r' < hd/QV/QV.CFG
echo "--- install.log ---"
cat install.log
