// The language features over a workspace of a template and two libraries,
// each analysed on its own by QVflow's editor run on the disk in memory:
// ITEMS.TEM loads QVSTD.TLB and calls its functions; SECOND.TLB defines a
// function of the same name and loads ITEMS.  Positions are checked in
// both of the protocol's encodings on a line where "é─" stands before the
// token.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analyser/analysis/result.h"
#include "analyser/driver.h"
#include "lsp/check.h"
#include "lsp/features.h"
#include "lsp/text.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/testing/harness.h"

namespace {

using json = nlohmann::json;
using lsp::Encoding;

// Reads the file in binary mode, so line ends and tabs reach the tests unchanged and the positions
// counted on them hold. A file that cannot be opened gives an empty text, and then at() does not
// find the words it looks for.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tests/lsp/fixtures/features/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The order matters: it becomes the order of the view's sources, and the expected answers that
// span several files list their results in it.
const char* const file_names[] = {"ITEMS.TEM", "QVSTD.TLB", "SECOND.TLB"};

// The path and the URI of a file must be built from the same name, since sources are looked up by
// this path while requests and answers carry the URI.
std::string host(const std::string& name) { return "/ws/" + name; }
std::string uri(const std::string& name) { return "file:///ws/" + name; }

// Each file analysed alone, the others beside it on the disk, as the
// server analyses a file of its workspace.
qv::Analysis analyse(const std::vector<std::pair<std::string, std::string>>& files, const std::string& name) {
    // The disk is chosen and the PC's state reset before the files are put on it. The change of
    // directory comes after that, because C:\QV needs the files put there to exist.
    pc::use_disk(pc::DiskSide::memory);
    pc::reset_all();
    pc::rearm_shutdown();
    // The sources are kept in UTF-8, but QVflow reads code page 437, one byte a character. "é─" is
    // 5 bytes in the source and 2 on the disk, so columns of the analysis are not byte offsets in
    // the source.
    for (const auto& [n, text] : files) pc::put_file("QV/" + n, lsp::utf8_to_cp437(text));
    EXPECT_EQ(pc::dos_chdir("C:\\QV"), 0);
    return qv::editor_run({"-CXV", "/TC:\\QV", "/BC:\\QV", "C:\\QV\\" + name});
}

// owned keeps the sources alive and view points at them, so a view must not be used after its
// Workspace is gone. Each source sits in its own allocation and stays in place when the vector
// grows.
struct Workspace {
    std::vector<std::unique_ptr<lsp::Source>> owned;
    lsp::WorkspaceView view;

    // The name must be one of the workspace's files, since the result of the lookup is
    // dereferenced unchecked.
    const lsp::Source& src(const std::string& name) const { return *view.by_path(host(name)); }
};

// Builds the sources, analyses each with all the files on the disk, and then gives the view its
// pointers and its two callbacks. The encoding is left for the caller to set.
std::unique_ptr<Workspace> make_workspace(const std::vector<std::pair<std::string, std::string>>& files) {
    auto w = std::make_unique<Workspace>();
    {
        // The harness lives just for this block. The analyses are stored in the sources and are
        // used after it has gone, and the reindent callback sets up a harness of its own.
        pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
        lsp::start_pc_layer();
        for (const auto& [name, text] : files) {
            auto s = std::make_unique<lsp::Source>();
            s->path = host(name);
            s->uri = uri(name);
            s->text = text;
            s->open = true;
            s->analysis = analyse(files, name);
            w->owned.push_back(std::move(s));
        }
    }
    for (const auto& s : w->owned) w->view.sources.push_back(s.get());
    // The DOS paths of the disk in memory: C:\QV\NAME is /ws/NAME.
    w->view.host_path = [](std::string_view dos) -> std::string {
        // Splits at the last backslash: "C:\QV\ITEMS.TEM" gives the directory "C:\QV" and becomes
        // "/ws/ITEMS.TEM". A path without a backslash or in another directory gives an empty
        // string, meaning no file of the workspace.
        const std::size_t slash = dos.rfind('\\');
        if (slash == std::string_view::npos || dos.substr(0, slash) != "C:\\QV") return {};
        return host(std::string(dos.substr(slash + 1)));
    };
    // Runs whenever a request needs the reindented copy, with an indent of 3. The text goes to
    // code page 437 for the run and the copy comes back as UTF-8, so it can be compared with the
    // source. No copy is passed on as no value.
    w->view.reindent = [](const lsp::Source& s) {
        pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
        lsp::start_pc_layer();
        const std::optional<std::string> copy = lsp::reindent_file(lsp::utf8_to_cp437(s.text), 3, s.path.substr(s.path.rfind('/') + 1));
        return copy ? std::optional<std::string>(lsp::cp437_text(*copy)) : std::nullopt;
    };
    return w;
}

const Workspace& workspace() {
    // Built at the first call and then shared by the tests in both encodings, so nothing may
    // depend on changing it. The analyses do not depend on the encoding, which is set on a copy of
    // the view.
    static const std::unique_ptr<Workspace> w = [] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const char* n : file_names) files.emplace_back(n, fixture(n));
        return make_workspace(files);
    }();
    return *w;
}

// The view in one encoding.
lsp::WorkspaceView in(Encoding enc) {
    // The copy has its own encoding but points at the same shared sources.
    lsp::WorkspaceView v = workspace().view;
    v.encoding = enc;
    return v;
}

// The position of the nth occurrence of word on line (0-based) of the file,
// counted here from the UTF-8 text: its bytes, or its UTF-16 units.
json at(const std::string& name, int line, std::string_view word, Encoding enc, int nth = 0, int into = 0) {
    const std::string_view text = lsp::line_at(workspace().src(name).text, line);
    std::size_t byte = text.find(word);
    // The search goes on one byte after the last find, so nth counts from 0 and overlapping
    // occurrences count too.
    for (int i = 0; i < nth; ++i) byte = text.find(word, byte + 1);
    EXPECT_NE(byte, std::string_view::npos) << word << " on line " << line;
    // into is a distance in bytes and may be -1 for the place just before the word. The cast wraps
    // and the unsigned addition wraps back, which needs at least one byte before the word on its
    // line.
    byte += static_cast<std::size_t>(into);
    // In UTF-8 each byte is a unit. In UTF-16 continuation bytes add nothing, a four-byte
    // character adds 2 and any other adds 1. After "é─" the position is therefore 5 units further
    // on in UTF-8 and 2 in UTF-16.
    int units = 0;
    for (std::size_t i = 0; i < byte; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (enc == Encoding::utf8) ++units;
        else if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return {{"line", line}, {"character", units}};
}

// The end lies just behind the word. Its size is passed in bytes, and at() turns it into units, so
// words with characters beyond ASCII get the right range too.
json range_of(const std::string& name, int line, std::string_view word, Encoding enc, int nth = 0) {
    json from = at(name, line, word, enc, nth);
    json to = at(name, line, word, enc, nth, static_cast<int>(word.size()));
    return {{"start", from}, {"end", to}};
}

json location(const std::string& name, int line, std::string_view word, Encoding enc, int nth = 0) {
    return {{"uri", uri(name)}, {"range", range_of(name, line, word, enc, nth)}};
}

// Tells two kinds of nothing apart: no value means the method is not known, which fails here,
// while a JSON null is a proper answer and is returned for the test to compare.
json request(Encoding enc, std::string_view method, const json& params) {
    const std::optional<json> r = lsp::answer(in(enc), method, params);
    EXPECT_TRUE(r.has_value()) << method;
    return r.value_or(json());
}

// By default the position is one byte into the word, so a lookup has to find the word around it
// and not just one starting there. The word should begin with an ASCII character, or the position
// would fall inside a character.
json at_word(const std::string& name, int line, std::string_view word, Encoding enc, int nth = 0, int into = 1) {
    return {{"textDocument", {{"uri", uri(name)}}}, {"position", at(name, line, word, enc, nth, into)}};
}

// Each test of this suite runs once in each encoding. The expected positions are computed with the
// same encoding as the request, so none is written down twice.
class Features : public ::testing::TestWithParam<Encoding> {};

INSTANTIATE_TEST_SUITE_P(Encodings, Features, ::testing::Values(Encoding::utf16, Encoding::utf8),
                         [](const auto& p) { return p.param == Encoding::utf8 ? "utf8" : "utf16"; });

// A call's definition is looked up as a run finds it: in the file itself,
// then in the files it loads, then anywhere; a load's, the file loaded.
TEST_P(Features, Definition) {
    const Encoding enc = GetParam();
    struct Case {
        const char* file;
        int line;
        const char* word;
        // JSON null where there is no definition. A load's target is the whole file, given as an
        // empty range at its start.
        json want;
    } cases[] = {
        // Fmt after "é─", in template text: the library ITEMS loads, not SECOND's.
        {"ITEMS.TEM", 8, "Fmt", json::array({location("QVSTD.TLB", 6, "Fmt", enc)})},
        {"ITEMS.TEM", 6, "Total(", json::array({location("ITEMS.TEM", 11, "Total", enc)})},
        // After a tab.
        {"ITEMS.TEM", 16, "Header", json::array({location("QVSTD.TLB", 1, "Header", enc)})},
        {"SECOND.TLB", 5, "Fmt", json::array({location("SECOND.TLB", 1, "Fmt", enc)})},
        {"ITEMS.TEM", 2, "qvstd",
         json::array({{{"uri", uri("QVSTD.TLB")}, {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}}})},
        {"SECOND.TLB", 6, "ITEMS",
         json::array({{{"uri", uri("ITEMS.TEM")}, {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}}})},
        // A variable's: its Private line.
        {"ITEMS.TEM", 14, "sum", json::array({location("ITEMS.TEM", 13, "sum", enc)})},
        // A built-in function has none.
        {"ITEMS.TEM", 3, "LEN", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(request(enc, "textDocument/definition", at_word(c.file, c.line, c.word, enc)), c.want)
            << c.file << ":" << c.line << " " << c.word;
    // Right after the word counts as on it; a blank before it does not.
    EXPECT_EQ(request(enc, "textDocument/definition", at_word("ITEMS.TEM", 8, "Fmt", enc, 0, 3)),
              json::array({location("QVSTD.TLB", 6, "Fmt", enc)}));
    EXPECT_EQ(request(enc, "textDocument/definition", at_word("ITEMS.TEM", 4, "Header", enc, 0, -1)), nullptr);
}

TEST_P(Features, References) {
    const Encoding enc = GetParam();
    // The position may be on a use or on the definition itself; the flag decides whether the
    // places of definition are added to the uses.
    const auto refs = [&](const char* file, int line, const char* word, bool decl) {
        json p = at_word(file, line, word, enc);
        p["context"] = {{"includeDeclaration", decl}};
        return request(enc, "textDocument/references", p);
    };
    // Every call of Fmt in every source, whichever definition it reaches.
    const json calls = {location("ITEMS.TEM", 8, "Fmt", enc), location("QVSTD.TLB", 4, "Fmt", enc),
                        location("SECOND.TLB", 5, "Fmt", enc)};
    EXPECT_EQ(refs("ITEMS.TEM", 8, "Fmt", false), calls);
    // With declarations asked for, the definitions come first and the calls follow. Both functions
    // named Fmt are listed, although the request stands on SECOND's.
    json with_defs = {location("QVSTD.TLB", 6, "Fmt", enc), location("SECOND.TLB", 1, "Fmt", enc)};
    for (const json& c : calls) with_defs.push_back(c);
    EXPECT_EQ(refs("SECOND.TLB", 1, "Fmt", true), with_defs);
    // A variable within its function: not the template's own sum before it.
    EXPECT_EQ(refs("ITEMS.TEM", 15, "sum", false),
              (json{location("ITEMS.TEM", 14, "sum", enc), location("ITEMS.TEM", 15, "sum", enc),
                    location("ITEMS.TEM", 17, "sum", enc), location("ITEMS.TEM", 19, "sum", enc)}));
    // The four uses above and the Private line that declares the variable.
    EXPECT_EQ(refs("ITEMS.TEM", 15, "sum", true).size(), 5u);
    // The template's own sum has no declaration, so asking for it adds nothing. json::array is
    // spelled out because plain braces around a single value may copy it rather than make an array
    // of one.
    EXPECT_EQ(refs("ITEMS.TEM", 3, "sum", true), json::array({location("ITEMS.TEM", 3, "sum", enc)}));
    // A template's loads.
    EXPECT_EQ(refs("SECOND.TLB", 6, "ITEMS", false), json::array({location("SECOND.TLB", 6, "ITEMS", enc)}));
}

TEST_P(Features, Symbols) {
    const Encoding enc = GetParam();
    const json doc = {{"textDocument", {{"uri", uri("ITEMS.TEM")}}}};
    const json symbols = request(enc, "textDocument/documentSymbol", doc);
    ASSERT_EQ(symbols.size(), 2u) << symbols.dump(1);
    EXPECT_EQ(symbols[0]["name"], "ITEMS.TEM");
    EXPECT_EQ(symbols[0]["kind"], 2);
    EXPECT_EQ(symbols[0]["range"]["start"]["line"], 0);
    EXPECT_EQ(symbols[0]["range"]["end"]["line"], 10);
    EXPECT_EQ(symbols[1]["name"], "Total");
    EXPECT_EQ(symbols[1]["kind"], 12);
    EXPECT_EQ(symbols[1]["selectionRange"], range_of("ITEMS.TEM", 11, "Total", enc));
    EXPECT_EQ(symbols[1]["range"]["start"]["line"], 11);
    EXPECT_EQ(symbols[1]["range"]["end"]["line"], 21);  // the file's last line
    ASSERT_EQ(symbols[1]["children"].size(), 2u);
    // The parameter comes before the private variable, and both are children of the function
    // instead of symbols of their own.
    EXPECT_EQ(symbols[1]["children"][0]["name"], "qty");
    EXPECT_EQ(symbols[1]["children"][0]["detail"], "parameter");
    EXPECT_EQ(symbols[1]["children"][1]["name"], "sum");
    EXPECT_EQ(symbols[1]["children"][1]["selectionRange"], range_of("ITEMS.TEM", 13, "sum", enc));

    // Workspace symbols: a substring, without regard to case.
    const json found = request(enc, "workspace/symbol", {{"query", "fM"}});
    EXPECT_EQ(found, (json{{{"name", "Fmt"}, {"kind", 12}, {"containerName", "QVSTD.TLB"},
                            {"location", location("QVSTD.TLB", 6, "Fmt", enc)}},
                           {{"name", "Fmt"}, {"kind", 12}, {"containerName", "SECOND.TLB"},
                            {"location", location("SECOND.TLB", 1, "Fmt", enc)}}}));
    // An empty query matches everything: ITEMS.TEM and Total, Header and Fmt of QVSTD, Fmt and
    // Other of SECOND. Parameters and variables are not counted.
    EXPECT_EQ(request(enc, "workspace/symbol", {{"query", ""}}).size(), 6u);
}

// The call graph of --dot: calls and template loads, a template's own code
// one of its nodes.
TEST_P(Features, CallHierarchy) {
    const Encoding enc = GetParam();
    const json items = request(enc, "textDocument/prepareCallHierarchy", at_word("ITEMS.TEM", 4, "Header", enc));
    ASSERT_EQ(items.size(), 1u) << items.dump(1);
    // The item is handed back in the next requests just as it was received, as a client would do,
    // so it must carry all that is needed to find the function again.
    const json header = items[0];
    EXPECT_EQ(header["name"], "Header");
    EXPECT_EQ(header["uri"], uri("QVSTD.TLB"));
    EXPECT_EQ(header["selectionRange"], range_of("QVSTD.TLB", 1, "Header", enc));

    const json incoming = request(enc, "callHierarchy/incomingCalls", {{"item", header}});
    ASSERT_EQ(incoming.size(), 2u) << incoming.dump(1);
    EXPECT_EQ(incoming[0]["from"]["name"], "ITEMS.TEM");
    // The ranges are in the caller's file, at the places of the calls, and not in the file of the
    // function called.
    EXPECT_EQ(incoming[0]["fromRanges"], json::array({range_of("ITEMS.TEM", 4, "Header", enc)}));
    EXPECT_EQ(incoming[1]["from"]["name"], "Total");
    EXPECT_EQ(incoming[1]["fromRanges"], json::array({range_of("ITEMS.TEM", 16, "Header", enc)}));

    const json outgoing = request(enc, "callHierarchy/outgoingCalls", {{"item", header}});
    ASSERT_EQ(outgoing.size(), 1u) << outgoing.dump(1);
    EXPECT_EQ(outgoing[0]["to"]["uri"], uri("QVSTD.TLB"));
    EXPECT_EQ(outgoing[0]["to"]["selectionRange"], range_of("QVSTD.TLB", 6, "Fmt", enc));

    // Other calls its own file's Fmt and loads ITEMS; ITEMS's own code calls
    // Header, Total and Fmt and is called by the load.
    const json other = request(enc, "textDocument/prepareCallHierarchy", at_word("SECOND.TLB", 4, "Other", enc))[0];
    const json out = request(enc, "callHierarchy/outgoingCalls", {{"item", other}});
    ASSERT_EQ(out.size(), 2u) << out.dump(1);
    EXPECT_EQ(out[0]["to"]["uri"], uri("SECOND.TLB"));
    EXPECT_EQ(out[1]["to"]["name"], "ITEMS.TEM");
    EXPECT_EQ(out[1]["fromRanges"], json::array({range_of("SECOND.TLB", 6, "ITEMS", enc)}));
    // An item taken out of an answer has to work like one from the prepare request, so this one is
    // used for both directions below.
    const json items_tem = out[1]["to"];
    const json from_items = request(enc, "callHierarchy/outgoingCalls", {{"item", items_tem}});
    std::vector<std::string> callees;
    for (const json& c : from_items) callees.push_back(c["to"]["name"]);
    EXPECT_EQ(callees, (std::vector<std::string>{"Header", "Total", "Fmt"}));
    EXPECT_EQ(from_items[2]["fromRanges"], json::array({range_of("ITEMS.TEM", 8, "Fmt", enc)}));
    const json loaders = request(enc, "callHierarchy/incomingCalls", {{"item", items_tem}});
    ASSERT_EQ(loaders.size(), 1u);
    EXPECT_EQ(loaders[0]["from"]["name"], "Other");
}

TEST_P(Features, Hover) {
    const Encoding enc = GetParam();
    const json h = request(enc, "textDocument/hover", at_word("ITEMS.TEM", 11, "Total", enc));
    EXPECT_EQ(h["contents"]["kind"], "markdown");
    EXPECT_EQ(h["range"], range_of("ITEMS.TEM", 11, "Total", enc));
    EXPECT_EQ(h["contents"]["value"],
              "```\nFunction Total\n```\n\nDefined in `ITEMS.TEM` at line 12.\n\nParameters: `qty`\n\n"
              "Variables declared private: `qty`, `sum`\n\nVariables not declared: `Header`, `y`\n\nCalled by: `ITEMS.TEM`\n");
    // Asked for at a call in ITEMS.TEM, the hover still describes the definition in QVSTD.TLB. Its
    // callers include the template's own code, under the file's name.
    const std::string header =
        request(enc, "textDocument/hover", at_word("ITEMS.TEM", 16, "Header", enc))["contents"]["value"];
    EXPECT_NE(header.find("Defined in `QVSTD.TLB` at line 2."), std::string::npos) << header;
    EXPECT_NE(header.find("Called by: `ITEMS.TEM`, `Total`"), std::string::npos) << header;
    // A built-in function has no definition to go to, but hover still answers for it, with the
    // range of the word.
    const json builtin = request(enc, "textDocument/hover", at_word("ITEMS.TEM", 3, "LEN", enc));
    EXPECT_EQ(builtin["contents"]["value"], "```\nLEN\n```\n\nA built-in function of the template language.\n");
    EXPECT_EQ(builtin["range"], range_of("ITEMS.TEM", 3, "LEN", enc));
    const std::string param = request(enc, "textDocument/hover", at_word("ITEMS.TEM", 14, "qty", enc))["contents"]["value"];
    EXPECT_NE(param.find("Parameter in function `Total`"), std::string::npos) << param;
}

// Applies the edits to the text, last first.
std::string applied(std::string text, const json& edits, Encoding enc) {
    // The edits must come in the order of the text. An edit moves just what stands behind it, so
    // going backwards keeps the positions of the earlier ones valid without any correction.
    std::vector<json> v(edits.begin(), edits.end());
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        const json& r = (*it)["range"];
        lsp::apply_edit(text, {r["start"]["line"], r["start"]["character"]}, {r["end"]["line"], r["end"]["character"]},
                        (*it)["newText"].get<std::string>(), enc);
    }
    return text;
}

TEST_P(Features, FormattingChangesLeadingBlanksOnly) {
    const Encoding enc = GetParam();
    const lsp::Source& items = workspace().src("ITEMS.TEM");
    const json doc = {{"textDocument", {{"uri", uri("ITEMS.TEM")}}}, {"options", {{"tabSize", 8}, {"insertSpaces", true}}}};
    const json edits = request(enc, "textDocument/formatting", doc);
    const std::string after = applied(items.text, edits, enc);
    // The expected text is the original with two lines changed by hand, so an edit that touched
    // any other compared line would show up.
    std::vector<std::string> want;
    for (int i = 0; i < 21; ++i) want.emplace_back(lsp::line_at(items.text, i));
    want[14] = "sum = qty * 2";
    want[16] = "   Do Header";  // a tab in the lead
    // Not the line /E changes beyond its lead (its tab is blanks in the copy).
    for (int i = 0; i < 21; ++i) EXPECT_EQ(lsp::line_at(after, i), want[static_cast<std::size_t>(i)]) << "line " << i;
    // Lines that are already right get no edit, not even one that replaces blanks with the same
    // blanks.
    EXPECT_EQ(edits.size(), 2u) << edits.dump(1);

    // Formatted, the file needs no more edits.
    auto w = make_workspace({{"ITEMS.TEM", after}, {"QVSTD.TLB", fixture("QVSTD.TLB")}});
    // A new view has not been given the encoding of this test run, so it is set before the
    // request.
    w->view.encoding = enc;
    EXPECT_EQ(lsp::answer(w->view, "textDocument/formatting", json{{"textDocument", {{"uri", uri("ITEMS.TEM")}}}}),
              json::array());

    // A line longer than the analysis reads is two lines of the copy: the
    // lines after it are not matched up with the wrong ones.
    auto longer = make_workspace({{"LONG.TEM", "<<qvcode>>\nx = \"" + std::string(300, 'a') + "\"\nIf x\n      If x\nEndif\nEndif\n"}});
    EXPECT_EQ(lsp::answer(longer->view, "textDocument/formatting", json{{"textDocument", {{"uri", uri("LONG.TEM")}}}}),
              json::array());

    // A range: only the lines it touches.
    json part = doc;
    part["range"] = {{"start", {{"line", 16}, {"character", 0}}}, {"end", {{"line", 17}, {"character", 0}}}};
    const json some = request(enc, "textDocument/rangeFormatting", part);
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0]["range"]["start"]["line"], 16);
}

TEST_P(Features, FoldingRanges) {
    const Encoding enc = GetParam();
    const json folds = request(enc, "textDocument/foldingRange", {{"textDocument", {{"uri", uri("ITEMS.TEM")}}}});
    // The code segments, the If of the template text and the function's If
    // to the line before their closing words; the function to its last line.
    EXPECT_EQ(folds, (json{{{"startLine", 1}, {"endLine", 4}, {"kind", "region"}},
                           {{"startLine", 7}, {"endLine", 8}},
                           {{"startLine", 10}, {"endLine", 19}, {"kind", "region"}},
                           {{"startLine", 11}, {"endLine", 21}},
                           {{"startLine", 15}, {"endLine", 17}}}));
}

TEST_P(Features, QuickFixOfAMessageThatNamesItsMend) {
    const Encoding enc = GetParam();
    // The diagnostic is written out here as a client would send it back. Its message names both
    // the word found and the word to put in its place, and the title and the edit are expected to
    // use these two.
    const json diag = {{"range", {{"start", {{"line", 18}, {"character", 0}}}, {"end", {{"line", 18}, {"character", 6}}}}},
                       {"severity", 1},
                       {"source", "QVflow"},
                       {"message", "Endfor disagrees with current structure, substituting Endif"}};
    // An empty range in the middle of the word, as when the cursor merely stands there, must be
    // enough to get the fix.
    json p = {{"textDocument", {{"uri", uri("ITEMS.TEM")}}},
              {"range", {{"start", {{"line", 18}, {"character", 2}}}, {"end", {{"line", 18}, {"character", 2}}}}},
              {"context", {{"diagnostics", json::array({diag})}}}};
    const json actions = request(enc, "textDocument/codeAction", p);
    ASSERT_EQ(actions.size(), 1u) << actions.dump(1);
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["title"], "Replace Endfor with Endif");
    EXPECT_EQ(actions[0]["diagnostics"], json::array({diag}));
    // The edit covers just the word Endfor, so the blanks and any text around it on the line stay
    // as they are.
    EXPECT_EQ(actions[0]["edit"]["changes"][uri("ITEMS.TEM")],
              json::array({{{"range", range_of("ITEMS.TEM", 18, "Endfor", enc)}, {"newText", "Endif"}}}));
    // Elsewhere, or when only other kinds are asked for, nothing.
    p["range"] = {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 17}, {"character", 0}}}};
    EXPECT_EQ(request(enc, "textDocument/codeAction", p), json::array());
    p["range"] = {{"start", {{"line", 18}, {"character", 0}}}, {"end", {{"line", 18}, {"character", 0}}}};
    // The range is back on the message's line, so here it is the filter that leaves the quick fix
    // out.
    p["context"]["only"] = {"refactor"};
    EXPECT_EQ(request(enc, "textDocument/codeAction", p), json::array());
}

// A file's semantic tokens made absolute: line, start, length, type,
// modifiers.
std::vector<std::array<int, 5>> decoded_tokens(Encoding enc, const std::string& file) {
    // Each token is five numbers: lines since the last token, start, length, type and modifiers.
    // The start counts from the last token's start if both are on one line, and from the line's
    // beginning otherwise. The pairs 3,4 then 0,6 then 2,1 give the positions 3:4, 3:10 and 5:1.
    const json data = request(enc, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri(file)}}}})["data"];
    EXPECT_EQ(data.size() % 5, 0u);
    std::vector<std::array<int, 5>> tokens;
    int line = 0, start = 0;
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        const int dl = data[i], ds = data[i + 1];
        // A token on a new line starts over from the line's beginning, so the old start must not
        // be added to it.
        start = dl == 0 ? start + ds : ds;
        line += dl;
        tokens.push_back({line, start, data[i + 2].get<int>(), data[i + 3].get<int>(), data[i + 4].get<int>()});
    }
    return tokens;
}

TEST_P(Features, SemanticTokens) {
    const Encoding enc = GetParam();
    // Turns a type's name into its index in the legend, which is the number tokens carry. An
    // unknown name gives -1, which no index equals, so the check fails instead of matching another
    // type.
    const auto type = [](std::string_view t) {
        for (int i = 0; i < static_cast<int>(std::size(lsp::token_types)); ++i)
            if (lsp::token_types[i] == t) return i;
        return -1;
    };
    // Builds the token expected for a word. Its length is taken from the range and so is in units
    // of the encoding: "é─" has the length 2 in UTF-16 and 5 in UTF-8. The modifiers are a bit
    // mask, 1 for defaultLibrary and 2 for declaration.
    const auto token = [&](const char* file, int l, std::string_view word, std::string_view t, int mods) {
        const json r = range_of(file, l, word, enc);
        const int s = r["start"]["character"], e = r["end"]["character"];
        return std::array<int, 5>{l, s, e - s, type(t), mods};
    };
    const auto items = decoded_tokens(enc, "ITEMS.TEM"), second = decoded_tokens(enc, "SECOND.TLB");
    const auto has = [](const std::vector<std::array<int, 5>>& v, const std::array<int, 5>& t) {
        return std::find(v.begin(), v.end(), t) != v.end();
    };
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 8, "Fmt", "function", 0)));  // after "é─"
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 8, "é─", "text", 0)));
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 3, "LEN", "function", 1)));  // defaultLibrary
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 11, "Function", "keyword", 0)));
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 11, "Total", "function", 2)));  // declaration
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 13, "sum", "variable", 2)));
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 14, "sum", "variable", 0)));
    EXPECT_TRUE(has(items, token("ITEMS.TEM", 2, "\"qvstd\"", "string", 0)));
    EXPECT_TRUE(has(second, token("SECOND.TLB", 8, "* the calls of Other", "comment", 0)));
    // In order, without overlaps.
    for (const auto* v : {&items, &second})
        for (std::size_t i = 1; i < v->size(); ++i) {
            // Each token is compared with the one before it: it is on a later line, or it starts
            // no earlier than the other's start plus its length. Tokens that merely touch are
            // allowed.
            const auto &p = (*v)[i - 1], &t = (*v)[i];
            EXPECT_TRUE(t[0] > p[0] || t[1] >= p[1] + p[2]) << i;
        }
}

// Three outcomes are kept apart. An unknown method gives no value, parameters of the wrong shape
// throw InvalidParams, and a well-formed request that finds nothing is answered with JSON null.
TEST(FeatureRequests, ParametersAndDocuments) {
    const lsp::WorkspaceView v = in(Encoding::utf16);
    EXPECT_FALSE(lsp::answer(v, "textDocument/completion", json::object()).has_value());
    EXPECT_THROW(lsp::answer(v, "textDocument/definition", json::object()), lsp::InvalidParams);
    // The document alone is not enough for a hover, which needs a position as well.
    EXPECT_THROW(lsp::answer(v, "textDocument/hover", {{"textDocument", {{"uri", uri("ITEMS.TEM")}}}}), lsp::InvalidParams);
    EXPECT_THROW(lsp::answer(v, "callHierarchy/incomingCalls", {{"item", 3}}), lsp::InvalidParams);
    EXPECT_THROW(lsp::answer(v, "textDocument/codeAction", {{"textDocument", {{"uri", uri("ITEMS.TEM")}}}}),
                 lsp::InvalidParams);
    // A document the workspace does not hold, a position past the text.
    EXPECT_EQ(lsp::answer(v, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///elsewhere/X.TEM"}}}}),
              json(nullptr));
    EXPECT_EQ(lsp::answer(v, "textDocument/definition",
                          {{"textDocument", {{"uri", uri("ITEMS.TEM")}}}, {"position", {{"line", 400}, {"character", 3}}}}),
              json(nullptr));
    const json caps = lsp::feature_capabilities();
    // Tokens refer to their type by its index, so the legend sent to the client must have as many
    // entries as the table the indexes come from.
    EXPECT_EQ(caps["semanticTokensProvider"]["legend"]["tokenTypes"].size(), std::size(lsp::token_types));
}

}  // namespace
