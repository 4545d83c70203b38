/*
 * Paints boxes onto a grid of cells and turns such a grid into text. compose and compose_alone
 * start from a filled screen and call draw_box, which overwrites what is there; the order of
 * box_list therefore decides which box lies on top, with the root lowest. An image holds copies of
 * the cells and does not need the workspace afterwards.
 */
#include "viewer/image.h"

#include <algorithm>

#include "pc/cp437.h"

namespace viewer {

// r and c must not be negative: converted to std::size_t, they would ask for a huge vector.
Image::Image(int r, int c, cell fill)
    : rows(r), cols(c), cells(std::size_t(r) * std::size_t(c), fill) {}

std::vector<const design::box*> box_list(const design::Workspace& ws) {
    std::vector<const design::box*> out{&ws.root};
    for (const auto& b : ws.boxes) out.push_back(b.get());
    return out;
}

namespace {

Image screen(const design::Workspace& ws, cell fill) {
    return Image(std::min<int>(ws.design_rows, design::max_root_rows), std::min<int>(ws.design_cols, max_image_cols),
                 fill);
}

}  // namespace

void draw_box(Image& img, const design::box& b) {
    const bool framed = b.frame_style != 0;
    const std::size_t slots = b.text_layer.rows.size();
    for (std::size_t i = 0; i < b.height && i < slots; ++i) {
        int y = int(b.top) + int(i);
        if (y >= img.rows) break;
        const design::Row& text = b.text_layer.rows[i];
        // Null when the box has no frame or the frame layer lacks this row; the text then shows
        // alone.
        const design::Row* frame =
            framed && i < b.frame_layer.rows.size() && b.frame_layer.rows[i] ? &b.frame_layer.rows[i] : nullptr;
        for (std::size_t c = 0; c < b.width; ++c) {
            int x = int(b.left) + int(c);
            if (x >= img.cols) break;
            cell v = text && c < text.size() ? text[c] : b.text_layer.blank();
            // Only the character byte decides: a frame cell 0700h lets the text through, while
            // 0720h covers it with a blank.
            if (frame && c < frame->size() && ((*frame)[c] & 0xFF) != 0) v = (*frame)[c];
            img.at(y, x) = v;
        }
    }
}

Image compose(const design::Workspace& ws) {
    Image img = screen(ws, 0x0720);
    for (const design::box* b : box_list(ws)) draw_box(img, *b);
    return img;
}

Image compose_alone(const design::Workspace& ws, const design::box& b) {
    Image img = screen(ws, backdrop);
    draw_box(img, b);
    return img;
}

std::string image_text(const Image& img, int r0, int c0, int r1, int c1) {
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, img.rows);
    c1 = std::min(c1, img.cols);
    std::string out;
    for (int r = r0; r < r1; ++r) {
        // Trimming bytes is enough here, since no multi-byte UTF-8 character ends in 20h. A row
        // left empty still gives its line break.
        std::string line;
        for (int c = c0; c < c1; ++c) line += pc::cp437_utf8(static_cast<std::uint8_t>(img.at(r, c)));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

const char* cga_colour(int index) {
    static const char* const colours[16] = {
        "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
        "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
    };
    return colours[index & 15];
}

}  // namespace viewer
