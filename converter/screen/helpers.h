// The converter's helpers (allocation, DOS names and paths, strings) live in
// converter/base, which needs no screen; this name stays for the screen
// library's own files.
#pragma once

#include "converter/base/helpers.h"
