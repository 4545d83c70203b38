#!/usr/bin/env bash
# install: an unattended installation from the sample diskette.  Drive A is
# a folder holding the sample INSTALL.CFG, drive C an empty "hard disc"
# folder; the keys come from standard input:
#   Enter      keeps A: as the diskette drive
#   Ctrl-Home  empties the directory field, then c:\qv and Enter
#   y          creates the directory
#   4, Enter   FoxPro
#   n, Enter   no network
set -euo pipefail
rm -rf install && mkdir -p install/floppy install/hd
cp "$SAMPLES/install/INSTALL.CFG" install/floppy/
cd install
printf '\r\0\167c:\\qv\ry4\rn\r' |
  PC_HEADLESS=1 PC_DRIVES="A=$PWD/floppy;C=$PWD/hd" "$BIN/install"
echo "--- C:\\QV\\QV.CFG ---"
tr -d '\r' < hd/QV/QV.CFG
