// Windows of the converter's screen library: a framed rectangle with a
// centred title and a drop shadow, and the stack of saved screen images
// that lets pop-ups nest and vanish without anything being redrawn.
//
// The usual life of a window: cursor_off, push_image, draw_window, drawing
// and input inside, pop_image with the same geometry, cursor_on.
#pragma once

#include <cstdint>

// A window: the frame covers rows row..row+height-1 and columns
// col..col+width-1 (1-based, both borders included).  Its screen
// rectangle, saved by push_image, is one row and one column larger to hold
// the shadow.
struct win {
    const char* title = nullptr;  // shown centred in the top border; null for none
    std::uint8_t row = 1;
    std::uint8_t col = 1;
    std::uint8_t height = 3;
    std::uint8_t width = 80;
    const char* foot = nullptr;  // shown centred in the bottom border; null for none
};

// Attribute words of windows (attribute in the high byte): frame and
// title, interior and normal text, highlighted text (the pick list's bar,
// a field being edited).  They are 0F00h, 0F00h and 7000h; reset_windows
// puts them back.  The shadow is 7000h when att_normal has no background
// bit set (no bit of 7000h), else 0000h.
extern std::uint16_t att_frame;
extern std::uint16_t att_normal;
extern std::uint16_t att_high;
std::uint16_t shadow_attr();

// Frame, title, blank interior and shadow of w (the shadow where it stays
// on the screen).  The hardware cursor is not touched; vid_attr ends as
// att_normal.
void draw_window(const win& w);
// Blanks the interior in att_normal; frame and shadow stay.
void clear_window(const win& w);

// Saves the (height+1) x (width+1) cells from the window's top-left cell
// (counted in video memory, 160 bytes a row) and pushes them.  More than
// 10 images: "\nmoreN 10 images stacked!" and the program ends (code 0).
void push_image(const win& w);
// Pops the top image back onto the same geometry and frees it.  An empty
// stack does nothing.
void pop_image(const win& w);
// Copies of the window's rectangle, row by row, width+1 cells a row.
void save_rect(const win& w, std::uint16_t* buf);
void restore_rect(const win& w, const std::uint16_t* buf);
// Number of images on the stack.
int image_depth();

// Scrolls a rectangle given in the BIOS's 0-based coordinates through
// interrupt 10h: n > 0 up by n lines, n < 0 down by -n lines, n = 0 blanks
// it; incoming lines blank in vid_attr.  A window's first interior row and
// column in 0-based terms are its 1-based row and col.
void scroll_rect(int top, int left, int bottom, int right, int n);

// Empties the image stack (freeing its images) and puts the attribute
// words back (tests).
void reset_windows();
