// Start state of the whole screen library.
#include "converter/screen/screen.h"

void reset_screen() {
    reset_picklist();
    reset_windows();
    reset_picker();
    reset_message();
    reset_input();
    reset_video();
}
