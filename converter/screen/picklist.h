// The scrolling pick list: texts in a framed window, one or more cells per
// row, a highlight moved with the cursor keys, type-ahead search on the
// entries' first characters, paging, and a scroll bar drawn at half-cell
// resolution in the window's last interior column.
#pragma once

#include <cstdint>

#include "converter/screen/window.h"

// A pick list; its window part is shown, saved and restored as a window.
struct plist : win {
    int count = 0;                        // entries
    int current = 0;                      // the list always starts on entry 0
    int cell = 14;                        // columns of one entry's cell
    const char* const* items = nullptr;  // count NUL-terminated texts
};

// Fills list for n entries.  row and col count from 0: the window's
// top-left corner lies there, or with upward set its bottom-right corner.
// The height follows from the entries and the room below (above) it.
void plist_init(plist& list, const char* title, const char* const* items, int n,
                int cell, int width, int row, int col, int upward);
// Shows the list and runs the selection: the chosen index after Enter, -1
// after Esc.  Screen, cursor position and cursor visibility are put back.
int pick_list(plist& list);

// The working steps of pick_list; they act on the list that pick_list is
// showing and mean nothing outside it.
int plist_move(int key, int cur);
void plist_page(int i);
void plist_draw(int i, std::uint16_t attribute);
void plist_bar(int cur);
// The list's working state as the last pick_list left it.
struct plist_state {
    int per_row, rows, page, top, cells;
    bool fits;
    int prefix_len;
    char prefix[26];
};
plist_state plist_status();

// Forgets the list in use (tests).
void reset_picklist();
