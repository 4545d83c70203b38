// The converter's whole screen and keyboard library in one include.
#pragma once

#include "converter/screen/helpers.h"
#include "converter/screen/input.h"
#include "converter/screen/message.h"
#include "converter/screen/picker.h"
#include "converter/screen/picklist.h"
#include "converter/screen/video.h"
#include "converter/screen/window.h"

// Puts every part of the library back to its start state: video state,
// image stack (its images freed), message window, editor mode, pick list
// (its slot table freed), picker.  Blocks that others allocated through
// xalloc are theirs to free (see xfree_since).
void reset_screen();
