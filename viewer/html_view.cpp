/*
 * Builds the web page as one string, from a section for each design that html_document joins under
 * a common head. html_section draws the whole screen, then each box with its variables and tables,
 * then the local tables and the dictionary. The parts are tied together by ids that start with
 * "design-" and the design's number: links made in var_table reach the rows written by
 * dict_section only while both count tables and fields alike. Design strings pass through
 * cp437_html, which converts as well as escapes, while names and paths ready for the page need
 * only html_escape.
 */
#include "viewer/html_view.h"

#include "pc/cp437.h"
#include "pc/html.h"
#include "viewer/describe.h"

namespace viewer {

using pc::cp437_html;
using pc::html_escape;

namespace {

std::string span_open(std::uint8_t attr) {
    // Text-mode attribute: foreground in bits 0-3, background in bits 4-6,
    // bit 7 blink.
    std::string s = "<span style=\"color:";
    // For attribute 9Eh the foreground is 14, the background is 1 and bit 7 adds the blink class;
    // 1Eh gives the same colours without blinking.
    s += cga_colour(attr & 15);
    s += ";background:";
    s += cga_colour((attr >> 4) & 7);
    s += "\"";
    if (attr & 0x80) s += " class=\"blink\"";
    s += ">";
    return s;
}

// The anchor of a dictionary field: "<design>-dict-<table>-<field>", by
// their places in the dictionary (names may hold anything).
std::string field_anchor(const std::string& id, const design::dict* dic, const design::var& v) {
    // An empty result means there is nothing to link to, and var_table then writes the table's
    // name as plain text.
    if (!dic || v.dad.empty()) return "";
    for (std::size_t t = 0; t < dic->tables.size(); ++t) {
        if (dic->tables[t]->name != v.dad) continue;
        const auto& fields = dic->tables[t]->fields;
        for (std::size_t f = 0; f < fields.size(); ++f)
            if (fields[f].name == v.name) return id + "-dict-" + std::to_string(t) + "-" + std::to_string(f);
        // The first table of that name decides, as in dict_table; a later one with the same name
        // is not searched.
        return "";
    }
    return "";
}

std::string dict_section(const std::string& id, const design::dict& d) {
    std::string s;
    if (d.tables.empty()) return "<p class=\"none\">No tables.</p>\n";
    for (std::size_t t = 0; t < d.tables.size(); ++t) {
        const design::DICTAB& tab = *d.tables[t];
        s += "<h3 id=\"" + id + "-dict-" + std::to_string(t) + "\">Table " + cp437_html(tab.name) + "</h3>\n";
        s += "<table class=\"dictab\"><tr><th>str1</th><th>str2</th><th>str3</th><th>str4</th><th>str5</th><th>w1</th></tr>\n<tr>";
        for (const std::string* x : {&tab.str1, &tab.str2, &tab.str3, &tab.str4, &tab.str5})
            s += "<td>" + cp437_html(*x) + "</td>";
        s += "<td>" + std::to_string(tab.w1) + "</td></tr>\n</table>\n";
        s += "<table class=\"fields\"><tr><th>Field</th><th>Type</th><th>Width</th><th>Decimals</th>";
        // The headings are a fixed ten, while the cells below follow the size of fd.s, so the two
        // have to be changed together.
        for (int i = 0; i < 10; ++i) s += "<th>s" + std::to_string(i) + "</th>";
        s += "</tr>\n";
        for (std::size_t f = 0; f < tab.fields.size(); ++f) {
            const design::dfield& fd = tab.fields[f];
            // This id must be spelt exactly as field_anchor spells it: the second field of the
            // first table in design 3 is "design-3-dict-0-1" in both.
            s += "<tr id=\"" + id + "-dict-" + std::to_string(t) + "-" + std::to_string(f) + "\"><td>" +
                 cp437_html(fd.name) + "</td><td>" + cp437_html(fd.type ? std::string(1, fd.type) : "") +
                 "</td><td>" + std::to_string(fd.width) + "</td><td>" + std::to_string(fd.dec) + "</td>";
            for (const std::string& x : fd.s) s += "<td>" + cp437_html(x) + "</td>";
            s += "</tr>\n";
        }
        s += "</table>\n";
        for (int list = 0; list < 2; ++list) {
            // Both lists hold the same record type, so one loop serves them and the reference
            // copies neither. An empty list gets no table at all, unlike the fields, whose heading
            // row is written even when there are none.
            const auto& recs = list == 0 ? tab.indexes : tab.relations;
            if (recs.empty()) continue;
            s += std::string("<table class=\"") + (list == 0 ? "indexes" : "relations") + "\"><tr><th>" +
                 (list == 0 ? "Index" : "Relation") + "</th><th>str2</th><th>str3</th><th>str4</th><th>str5</th><th>str6</th></tr>\n";
            for (const design::dindex& r : recs) {
                s += "<tr>";
                // The first string stands under Index or Relation as the record's name, the rest
                // under str2 to str6.
                for (const std::string& x : r.str) s += "<td>" + cp437_html(x) + "</td>";
                s += "</tr>\n";
            }
            s += "</table>\n";
        }
    }
    return s;
}

std::string var_table(const std::vector<const design::var*>& vars, const std::string& id = "",
                      const design::dict* dic = nullptr) {
    if (vars.empty()) return "<p class=\"none\">No variables.</p>\n";
    std::string s = "<table class=\"vars\"><tr><th>Variable</th><th>Type</th><th>Width</th><th>Decimals</th>"
                    "<th>Table</th></tr>\n";
    for (const design::var* v : vars) {
        VarRow r = var_row(*v, dic);
        const std::string anchor = field_anchor(id, dic, *v);
        const std::string table = cp437_html(r.table);
        // Width and decimals go in unescaped because var_row makes them with to_string; the other
        // cells hold text from the design and may contain markup characters.
        s += "<tr><td>" + cp437_html(r.name) + "</td><td>" + cp437_html(r.type) + "</td><td>" + r.width +
             "</td><td>" + r.dec + "</td><td>" +
             (anchor.empty() ? table : "<a href=\"#" + anchor + "\">" + table + "</a>") + "</td></tr>\n";
    }
    return s + "</table>\n";
}

std::string ltab_table(const design::Workspace& ws, const std::vector<const design::ltab*>& tables) {
    // Nothing is written for a box without tables. html_section supplies the "No local tables."
    // line itself for the list of the whole design.
    if (tables.empty()) return "";
    std::string s = "<table class=\"tables\"><tr><th>Local table</th><th>Active indexes</th>"
                    "<th>Active relations</th><th>Variables</th></tr>\n";
    for (const design::ltab* t : tables) {
        std::size_t n = 0;
        // Counts over the whole design, pending variables included, so a table with two variables
        // in one box and three in another shows 5 under both.
        for (const auto& v : ws.vars)
            if (v->dad == t->name) ++n;
        s += "<tr><td>" + cp437_html(t->name) + "</td><td>" + cp437_html(name_list(t->idx)) + "</td><td>" +
             cp437_html(name_list(t->rel)) + "</td><td>" + std::to_string(n) + "</td></tr>\n";
    }
    return s + "</table>\n";
}

}  // namespace

std::string html_screen(const Image& img, const std::string& id) {
    std::string s = "<pre class=\"screen\" id=\"" + html_escape(id) + "\">";
    for (int r = 0; r < img.rows; ++r) {
        int c = 0;
        while (c < img.cols) {
            // A cell holds the attribute in its high byte and the character in its low byte: 1F41h
            // is an "A" in attribute 1Fh.
            auto attr = static_cast<std::uint8_t>(img.at(r, c) >> 8);
            s += span_open(attr);
            // Cells of equal attribute share one span, so four cells of 07h followed by six of 70h
            // give two spans. The first cell always matches its own attribute, so each pass moves
            // c on and the outer loop ends.
            for (; c < img.cols && static_cast<std::uint8_t>(img.at(r, c) >> 8) == attr; ++c) {
                const char ch = static_cast<char>(img.at(r, c) & 0xFF);
                // The text stands between tags, not inside an attribute value, so quotes need no
                // escaping here.
                pc::append_cp437_html(s, std::string_view(&ch, 1), pc::HtmlQuote::keep);
            }
            s += "</span>";
        }
        s += "\n";
    }
    return s + "</pre>\n";
}

std::string html_section(const design::Workspace& ws, int n, const std::string& name, const std::string& layout,
                         const Opened* opened) {
    // Without opened there is no dictionary, so the variables carry no links and the dictionary
    // part at the end is left out.
    const design::dict* dic = opened ? opened->dictionary(ws) : nullptr;
    const std::string id = "design-" + std::to_string(n);
    auto boxes = box_list(ws);
    std::string s = "<section class=\"design\" id=\"" + id + "\">\n<h1>" + html_escape(name) + "</h1>\n";
    s += "<p class=\"facts\">" + html_escape(layout) + "; screen " + std::to_string(ws.design_rows) + " &times; " +
         std::to_string(ws.design_cols) + "; " + std::to_string(boxes.size()) + " boxes; " +
         std::to_string(ws.vars.size()) + " variables; " + std::to_string(ws.lta.size()) + " local tables";
    if (ws.dict) s += "; dictionary " + cp437_html(ws.dict->name);
    s += "</p>\n<h2>Whole screen</h2>\n" + html_screen(compose(ws), id + "-all");
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const design::box& b = *boxes[i];
        const std::string bid = id + "-box-" + std::to_string(i);
        // box_name is plain ASCII, but box_summary carries frame characters and record names in
        // code page 437 and has to be converted.
        s += "<section class=\"box\" id=\"" + bid + "\">\n<h2>" + html_escape(box_name(i)) + ": " +
             cp437_html(box_summary(b)) + "</h2>\n";
        s += html_screen(compose_alone(ws, b), bid + "-screen");
        s += var_table(vars_of(ws, b), id, dic);
        s += ltab_table(ws, tables_of(ws, &b));
        s += "</section>\n";
    }
    s += "<h2>Local tables</h2>\n";
    s += ws.lta.empty() ? "<p class=\"none\">No local tables.</p>\n" : ltab_table(ws, tables_of(ws, nullptr));
    // A recorded problem is tested first, so the reason is shown in place of the dictionary. In
    // the other branch opened can be used unchecked, since dic is null whenever opened is.
    if (opened && !opened->dic_problem.empty()) {
        s += "<h2>Dictionary</h2>\n<p class=\"refused\">The dictionary " + html_escape(shown_path(opened->dic_file)) +
             " cannot be read: " + cp437_html(opened->dic_problem) + ".</p>\n";
    } else if (dic) {
        s += "<h2 id=\"" + id + "-dict\">Dictionary " + cp437_html(ws.dict ? ws.dict->name : dic->name) +
             (opened->dic_file.empty() ? std::string(" (held in the design)") : " (" + html_escape(shown_path(opened->dic_file)) + ")") +
             "</h2>\n" + dict_section(id, *dic);
    }
    return s + "</section>\n";
}

std::string html_refused(int n, const std::string& name, const std::string& reason) {
    // A refused design takes the same kind of id as one that is shown, so n must be unique across
    // both. The full stop is added here, so the reason should come without one.
    return "<section class=\"design refused\" id=\"design-" + std::to_string(n) + "\">\n<h1>" + html_escape(name) +
           "</h1>\n<p class=\"refused\">This design cannot be shown: " + cp437_html(reason) + ".</p>\n</section>\n";
}

// The page's own style: dark, like the screen it shows.
constexpr std::string_view page_style =
    "\n"
    "body { background: #1c1c1c; color: #e0e0e0; font-family: sans-serif; margin: 1em 2em; }\n"
    "h1 { font-size: 1.4em; border-bottom: 1px solid #666; }\n"
    "h2 { font-size: 1.05em; margin: 1.2em 0 0.4em; }\n"
    "pre.screen { display: inline-block; margin: 0; padding: 4px; background: #000; font-family: monospace;"
    " font-size: 15px; line-height: 1.05; border: 1px solid #555; }\n"
    "table { border-collapse: collapse; margin: 0.5em 0; }\n"
    "th, td { border: 1px solid #555; padding: 2px 8px; text-align: left; font-family: monospace; }\n"
    "th { background: #333; }\n"
    "p.refused { color: #FF5555; }\n"
    ".blink { animation: blink 1s steps(1) infinite; }\n"
    "@keyframes blink { 50% { color: transparent; } }\n";

std::string html_document(const std::string& title, const std::vector<std::string>& sections) {
    std::string s = pc::html_head(title, page_style);
    // Sections go in as they are, so they must already be finished, escaped markup.
    for (const std::string& sec : sections) s += sec;
    return s + "</body>\n</html>\n";
}

}  // namespace viewer
