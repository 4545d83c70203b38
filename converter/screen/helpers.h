// The helpers (allocation, DOS names and paths, strings) live in the design
// library's base, design/base, which needs no screen; this name stays for
// the screen library's own files.
#pragma once

#include "design/base/helpers.h"
