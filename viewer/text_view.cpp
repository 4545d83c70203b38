/*
 * Builds the plain-text report of one loaded design as a single UTF-8 string and writes nothing
 * itself. The report runs from a summary line and the whole screen through each box with its
 * variables and tables to the design's local tables and its dictionary. The workspace is only
 * read, so it must still hold the design that the Opened result came from.
 */
#include "viewer/text_view.h"

#include <algorithm>

#include "viewer/describe.h"
#include "viewer/image.h"

namespace viewer {

namespace {

// Pads to w characters; text that already fills the column still gets one blank, so neighbouring
// columns never run together. The input must be UTF-8.
std::string pad(const std::string& s, std::size_t w) {
    // Columns are counted in characters, not bytes.
    std::size_t chars = 0;
    // Continuation bytes (10xxxxxx) are skipped, so a two-byte letter such as C3 A9 counts as one
    // column.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= w ? s + " " : s + std::string(w - chars, ' ');
}

void tables_text(std::string& out, const std::vector<const design::ltab*>& tables, const char* indent) {
    for (const design::ltab* t : tables) {
        out += indent;
        out += utf8("table " + t->name + ": active indexes " + name_list(t->idx) + "; active relations " +
                    name_list(t->rel)) + "\n";
    }
}

}  // namespace

std::string design_text(const design::Workspace& ws, const std::string& name, const std::string& layout,
                        const Opened* opened) {
    // Stays null without `opened` or when the dictionary could not be read; the design is then
    // still listed.
    const design::dict* dic = opened ? opened->dictionary(ws) : nullptr;
    std::string out;
    auto boxes = box_list(ws);
    out += "== " + name + " (" + layout + "): screen " + std::to_string(ws.design_rows) + " x " +
           std::to_string(ws.design_cols) + ", " + std::to_string(boxes.size()) + " boxes, " +
           std::to_string(ws.vars.size()) + " variables, " + std::to_string(ws.lta.size()) + " local tables\n";
    if (ws.dict) out += "dictionary " + utf8(ws.dict->name) + "\n";
    Image all = compose(ws);
    out += "-- whole screen\n";
    out += image_text(all, 0, 0, all.rows, all.cols);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const design::box& b = *boxes[i];
        out += "-- " + box_name(i) + ": " + utf8(box_summary(b)) + "\n";
        Image alone = compose_alone(ws, b);
        // The end row and column are exclusive: top 5 and height 3 give rows 5 to 7.
        out += image_text(alone, b.top, b.left, b.top + b.height, b.left + b.width);
        auto vars = vars_of(ws, b);
        if (vars.empty()) {
            out += "   no variables\n";
        } else {
            out += "   " + pad("variable", 12) + pad("type", 5) + pad("width", 6) + pad("dec", 4) + "table\n";
            for (const design::var* v : vars) {
                VarRow r = var_row(*v, dic);
                // An empty last column would leave the padding at the line's end, hence the trim.
                std::string line = "   " + pad(utf8(r.name), 12) + pad(utf8(r.type), 5) + pad(r.width, 6) + pad(r.dec, 4) +
                                   utf8(r.table_field());
                while (!line.empty() && line.back() == ' ') line.pop_back();
                out += line + "\n";
            }
        }
        tables_text(out, tables_of(ws, &b), "   ");
    }
    out += "-- local tables\n";
    if (ws.lta.empty()) out += "   none\n";
    tables_text(out, tables_of(ws, nullptr), "   ");
    if (opened && !opened->dic_problem.empty()) {
        out += "-- dictionary " + shown_path(opened->dic_file) + " cannot be read: " + utf8(opened->dic_problem) + "\n";
    } else if (dic) {
        out += "-- dictionary " + utf8(ws.dict ? ws.dict->name : dic->name);
        // Only a .DIC read from disk sets dic_file, so an empty one means a legacy design's own
        // tables.
        out += opened->dic_file.empty() ? " (held in the design)\n" : " (" + shown_path(opened->dic_file) + ")\n";
        for (const std::string& l : dictionary_lines(*dic)) {
            std::string line = "   " + utf8(l);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace viewer
