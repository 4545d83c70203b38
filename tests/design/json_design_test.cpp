// Designs as JSON and back: every design the converter writes (the
// generated designs of every layout, hand-built corners, the bundled
// samples) goes current file -> JSON text -> design and dictionary again,
// byte for byte; the checks on the way back name the member they refuse;
// and every JSON made here is validated against docs/design.schema.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/dictionary_reader.h"
#include "design/json_design.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

using namespace design;

namespace {

// Every JSON text the tests made, validated against the schema at the end.
std::vector<std::string>& made() {
    // The list is built on first use and outlives each test object, so the tests of this program
    // share it. The fixture clears it before and after each test, which keeps one test's texts out
    // of the next one's validation.
    static std::vector<std::string> v;
    return v;
}

// Both members hold whole file contents as bytes, not paths, so two conversions compare with a
// plain ==.
struct Files {
    std::string sd, dic;  // dic empty: the design names no dictionary
};

// What the converter writes for legacy bytes.
Files convert(const std::string& legacy, Workspace& ws) {
    // The loaded design stays in ws, because round_trip still makes JSON from it after the call.
    // The caller has to reset ws before reading another design into it.
    Stream in;
    Stream::from_bytes(in, legacy);
    std::string why;
    // EXPECT and not ASSERT, here and in json_of: a fatal assertion returns without a value, which
    // a function returning Files or Json cannot do. After a failed load the code below still runs.
    EXPECT_EQ(load_design(ws, in, "C:\\QV\\ORDERS.SD", &why), 1) << why;
    Files f;
    Stream sd, dic;
    sd.to_memory();
    save_design(ws, sd);
    f.sd = sd.bytes();
    // A dictionary is written when the design uses one; otherwise f.dic stays empty, and json_of
    // and the comparison in round_trip read that as "no dictionary".
    if (dict_in_use(ws)) {
        dic.to_memory();
        write_dict(*ws.dict, dic);
        f.dic = dic.bytes();
    }
    return f;
}

// The JSON that sdview writes for the current file and its .DIC.
Json json_of(const Files& f, Workspace& ws) {
    Stream in;
    Stream::from_bytes(in, f.sd);
    std::string why;
    EXPECT_EQ(read_current(ws, in, &why), 1) << why;
    // The dictionary is read from the .DIC bytes into a local object and not taken from ws, so the
    // JSON depends on what the file stores. It has to live until design_to_json has returned,
    // since it is passed by address.
    dict d;
    if (!f.dic.empty()) {
        Stream din;
        Stream::from_bytes(din, f.dic);
        EXPECT_EQ(read_dict(d, din, &why), 1) << why;
    }
    // Without .DIC bytes a null pointer is passed. A design that names a dictionary then gets JSON
    // whose dictionary.tables is null, which is what the test of the absent dictionary file relies
    // on.
    return design_to_json(ws, f.dic.empty() ? nullptr : &d, "ORDERS.SD");
}

// The JSON of the sample design of layout 4 made with seed, as sdview
// gives it for the design's conversion (whose files go to *files); ws is
// left reset.
Json sample_json(unsigned seed, Workspace& ws, Files* files = nullptr) {
    const Files converted = convert(fixtures::sample_design(4, seed), ws);
    // The design just converted gives its memory back before its own bytes are read into the same
    // workspace; otherwise json_of would start from a workspace that is still filled.
    reset_workspace(ws);
    Json j = json_of(converted, ws);
    reset_workspace(ws);
    if (files) *files = converted;
    return j;
}

// The files sdconv --from-json writes for a design object.
Files write_back(const Json& j, Workspace& ws, std::string* why) {
    JsonDesign info;
    Files f;
    // A refusal gives two empty strings and the reason in *why. Callers check why before they
    // compare bytes, or they would report a difference where the design was in fact refused.
    if (!design_from_json(j, ws, info, why)) return f;
    Stream sd, dic;
    sd.to_memory();
    save_design(ws, sd);
    f.sd = sd.bytes();
    // The test is whether the JSON carried the dictionary's tables, not whether the design names a
    // dictionary: with dictionary.tables null the name can still be there, but there is nothing to
    // write a .DIC from.
    if (info.dic_tables) {
        dic.to_memory();
        write_dict(*ws.dict, dic);
        f.dic = dic.bytes();
    }
    return f;
}

// Validates JSON texts against docs/design.schema.json with a real
// validator; true when all are valid.
bool schema_valid(const std::vector<std::string>& texts) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs that run at the same time from overwriting
    // each other's file.
    const fs::path file = fs::temp_directory_path() / ("json_design_test_" + std::to_string(::getpid()) + ".json");
    {
        // The inner block closes the stream, which flushes it, before the validator opens the
        // file. Without it the end of the array could still sit in the buffer.
        std::ofstream all(file);
        all << "[";
        // The texts are joined into one JSON array, so the validator is started once however many
        // designs a test made. Two texts A and B become [A,B], with no comma before the first.
        for (std::size_t i = 0; i < texts.size(); ++i) all << (i ? "," : "") << texts[i];
        all << "]";
    }
    const std::string cmd = "python3 " + std::string(TEST_SOURCE_DIR) + "/tests/validate_designs.py " +
                            std::string(TEST_SOURCE_DIR) + "/docs/design.schema.json " + file.string();
    // Zero means that the command ran and succeeded. A python3 that cannot be started gives
    // another value, so the test fails instead of passing without validation.
    const int rc = std::system(cmd.c_str());
    fs::remove(file);
    return rc == 0;
}

// Tests of this fixture put JSON into made(), and TearDown validates it. gtest makes a new fixture
// object for each test, so the harness is new each time while the list behind made() is not.
struct JsonDesignTest : ::testing::Test {
    pc::testing::Harness h;
    void SetUp() override {
        set_report_mode({.unattended = true, .console = false});
        made().clear();
    }
    void TearDown() override {
        reset_report();
        // Every JSON the test made is valid by the schema.
        if (!made().empty()) {
            // This also runs after a failed ASSERT in the test body, so texts recorded before the
            // failure are still checked. An empty list skips the start of Python.
            EXPECT_TRUE(schema_valid(made()));
        }
        made().clear();
    }

    // Takes one legacy design through the whole circle: convert it, compare the JSON made from the
    // loaded design with the JSON made from the converted files, parse the text, write the files
    // again and compare the bytes. A failed ASSERT ends this call but not the caller's loop, so
    // the remaining designs are still tried.
    void round_trip(const std::string& legacy, const std::string& label) {
        SCOPED_TRACE(label);
        Workspace ws;
        const Files files = convert(legacy, ws);
        // The JSON of the legacy design is the JSON of its conversion.
        const Json of_legacy = design_to_json(ws, dict_in_use(ws) ? ws.dict.get() : nullptr, "ORDERS.SD");
        // Order matters here: of_legacy has to be made while the legacy design is still loaded,
        // and the workspace has to be emptied before json_of reads the converted files into it.
        reset_workspace(ws);
        const Json j = json_of(files, ws);
        reset_workspace(ws);
        EXPECT_EQ(of_legacy, j);
        // Indented by two, with ASCII escaping off, so characters beyond ASCII stand in the text
        // as UTF-8 and the parser has to read them in that form.
        const std::string text = j.dump(2, ' ', false);
        // Recorded before it is parsed, so the schema check sees the text even if parsing or
        // writing back fails below.
        made().push_back(text);
        Json parsed;
        std::string why;
        ASSERT_TRUE(parse_json(text, parsed, &why)) << why;
        const Files back = write_back(parsed, ws, &why);
        // An empty reason is the sign that write_back took the design, and it has to be checked
        // before the bytes mean anything.
        ASSERT_TRUE(why.empty()) << why;
        // Comparing inside EXPECT_TRUE gives a short message on failure, where EXPECT_EQ would
        // print both binary files.
        EXPECT_TRUE(back.sd == files.sd) << "the design differs";
        EXPECT_TRUE(back.dic == files.dic) << "the dictionary differs";
        reset_workspace(ws);
    }
};

TEST_F(JsonDesignTest, GeneratedDesignsOfEveryLayoutComeBackByteForByte) {
    // Six layouts with five seeds each make 30 round trips. Their texts collect in made() and are
    // validated together when the test ends.
    for (int layout = -1; layout <= 4; ++layout)
        for (unsigned seed : {1u, 2u, 7u, 42u, 99u})
            round_trip(fixtures::sample_design(layout, seed), "layout " + std::to_string(layout) + " seed " + std::to_string(seed));
}

TEST_F(JsonDesignTest, HandBuiltCornersComeBackByteForByte) {
    using namespace fixtures;
    // Cells of character 0 and of every code page 437 byte, a blank row
    // stored in full, frames of one column and of one row, a frame row
    // with a visible interior, a variable of an undefined table, strings
    // of high characters, and a table no variable uses (left out).
    Box root;
    root.height = 25, root.width = 80;
    root.text.rows.resize(25);
    // Character 20h in attribute 07h across the full width: the row looks blank but is present,
    // unlike the rows of the resized vector that were never assigned.
    root.text.rows[2] = Cells(80, 0x0720);
    Cells all(80);
    // The high byte is the attribute, the low byte the character. Column 7 gives 7 * 37 = 259, cut
    // to 03h, and 7 * 3 + 1 = 22 = 16h, so the cell is 0316h. The characters run from 1 to 238 in
    // steps of 3, so no two columns share one.
    for (unsigned c = 0; c < 80; ++c) all[c] = std::uint16_t(((c * 37) & 0xFF) << 8 | ((c * 3 + 1) & 0xFF));
    // The formula gives 0001h for column 0; this makes it the cell 0, which has to come back as a
    // stored cell and not as a missing one.
    all[0] = 0x0000;
    root.text.rows[3] = all;
    Box a;
    // With a width of one column, the left and right sides of the frame fall on the same cell.
    a.top = 2, a.left = 3, a.height = 3, a.width = 1, a.frame_style = 1;
    a.frame_chars = "XYXYXYXY";
    a.frame.attr = 0x0700;
    // One cell for each stored row: 58h is 'X' and 59h is 'Y'. The middle row is absent, so a
    // stored row, a missing row and another stored row follow each other in one layer.
    a.frame.rows = {Cells{0x0758}, std::nullopt, Cells{0x0759}};
    a.vars = {Var{"NOWHERE", "LOST", 'C', 4}};
    Box b;
    // Columns 70 to 89 of an 80-column screen: the box runs ten columns past the right edge and
    // still has to keep its full rows of 20 cells.
    b.top = 20, b.left = 70, b.height = 3, b.width = 20, b.frame_style = 1;
    // The eight characters go clockwise from the top left corner: corner, top, corner, right side,
    // corner, bottom, corner, left side. The double-line set of the box named one has the same
    // order.
    b.frame_chars = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
    b.frame.attr = 0x1E00;
    // The middle row holds '*' (2Ah) in each of its 20 cells, so it is no plain side row and
    // cannot be left out as standard. The rows above and below it are absent.
    b.frame.rows = {std::nullopt, Cells(20, 0x1E2A), std::nullopt};
    // Bytes 81h and E1h lie above ASCII. In JSON they become Unicode characters, and on the way
    // back they must turn into the same two single bytes.
    b.vars = {Var{"T", "F\x81\xE1", 'N', 3, 1}};
    Box one;
    // One row high, so the top and the bottom of the frame fall on the same row. Its frame layer
    // gets an attribute but no rows of its own.
    one.top = 5, one.left = 5, one.height = 1, one.width = 6, one.frame_style = 1;
    one.frame_chars = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
    one.frame.attr = 0x4F00;
    // Table T is kept because a variable of box b belongs to it; the next one has no variable and
    // is there to be dropped.
    Dbf t{"T.DBF", "", 1, {{"I1", "a"}, {"I2", "b"}}, {{"R1", ""}}, {"", "", ""}};
    Dbf unused{"UNUSED.DBF", "", 2, {}, {}, {"", "", ""}};
    for (int layout = 0; layout <= 4; ++layout)
        round_trip(legacy_file(layout, {t, unused}, root, {a, b, one}, 0, 0, false), "layout " + std::to_string(layout));
    // No table at all: the design names no dictionary.
    round_trip(legacy_file(4, {}, root, {one}), "no dictionary");
}

TEST_F(JsonDesignTest, BundledSamplesComeBackByteForByte) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TEST_SOURCE_DIR) / "samples" / "sdconv";
    int n = 0;
    // A folder that is missing makes the iterator throw, which gtest reports as a failure; a
    // folder without designs is caught by the count at the end.
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".SD") continue;
        std::ifstream f(e.path(), std::ios::binary);
        round_trip(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()),
                   e.path().filename().string());
        ++n;
    }
    EXPECT_GT(n, 0);
}

TEST_F(JsonDesignTest, ACurrentDesignWithoutItsDictionaryFileKeepsItsDesignBytes) {
    Workspace ws;
    Files files = convert(fixtures::sample_design(4, 3), ws);
    reset_workspace(ws);
    // Without dictionary bytes in this sample, clearing them below would change nothing and the
    // test would prove nothing.
    ASSERT_FALSE(files.dic.empty());
    files.dic.clear();  // the .DIC is not there
    Json j = json_of(files, ws);
    reset_workspace(ws);
    // The dictionary member is still an object, because the design names one; its tables alone are
    // null. That keeps "file absent" apart from "no dictionary", where the whole member is null.
    ASSERT_TRUE(j["dictionary"]["tables"].is_null());
    made().push_back(j.dump());
    std::string why;
    Files back = write_back(j, ws, &why);
    EXPECT_EQ(why, "");
    EXPECT_TRUE(back.sd == files.sd);
    EXPECT_EQ(back.dic, "");  // no .DIC is written
}

TEST_F(JsonDesignTest, EditsGoThroughAndBlankRowsAreStoredBlank) {
    Workspace ws;
    Files files;
    Json j = sample_json(5, ws, &files);
    // A variable renamed, a box moved, a blank row written out in full.
    Json& v = j["boxes"][1]["variables"][0];
    // Copied out before the change, since v refers to the value inside j and would give the new
    // name afterwards.
    const std::string old_name = v["name"];
    v["name"] = "RENAMED";
    j["boxes"][1]["top"] = 4;
    const std::size_t w = j["boxes"][0]["width"];
    const int fill = j["boxes"][0]["text"]["fill"], attr = j["boxes"][0]["text"]["attr"];
    // Fills the last row of the screen with the layer's own fill character and attribute. The
    // attribute sits in the high byte of attr, so 1700h with a width of 80 gives the run "17*80".
    j["boxes"][0]["text"]["rows"][24] = {{"text", std::string(w, char(fill))},
                                         {"attrs", [&] {
                                              char buf[16];
                                              std::snprintf(buf, sizeof buf, "%02X*%zu", attr >> 8, w);
                                              return std::string(buf);
                                          }()}};
    std::string why;
    Files back = write_back(j, ws, &why);
    ASSERT_EQ(why, "");
    reset_workspace(ws);
    Json again = json_of(back, ws);
    reset_workspace(ws);
    EXPECT_EQ(again["boxes"][1]["variables"][0]["name"], "RENAMED");
    EXPECT_EQ(again["boxes"][1]["top"], 4);
    // Null shows that the row written out in full was recognised as blank and not stored as cells.
    EXPECT_TRUE(again["boxes"][0]["text"]["rows"][24].is_null());
    EXPECT_NE(files.sd, back.sd);
    // Guards the test itself: if the sample's variable already had this name, the rename check
    // above would pass without any edit.
    EXPECT_NE(old_name, "RENAMED");
}

TEST_F(JsonDesignTest, BlanksInAnotherColourAreARowOfTheirOwn) {
    // A row of the layer's fill character in another attribute is no blank
    // row: the JSON reader, the writer and the JSON writer all keep it.
    Workspace ws;
    Json j = sample_json(5, ws);
    Json& text = j["boxes"][0]["text"];
    const std::size_t w = j["boxes"][0]["width"];
    const int fill = text["fill"], attr = text["attr"];
    char runs[16];
    // Flips the lowest background bit of the attribute, so 17h becomes 07h and 07h becomes 17h.
    // The result differs from the layer's attribute whatever that is, and the mask keeps it to two
    // hex digits.
    std::snprintf(runs, sizeof runs, "%02X*%zu", ((attr >> 8) ^ 0x10) & 0xFF, w);
    const Json row = {{"text", std::string(w, char(fill))}, {"attrs", runs}};
    text["rows"][24] = row;
    made().push_back(j.dump());
    std::string why;
    Files back = write_back(j, ws, &why);
    ASSERT_EQ(why, "");
    reset_workspace(ws);
    Json again = json_of(back, ws);
    reset_workspace(ws);
    // The whole row object is compared, so the text has to survive as well as the attribute run.
    EXPECT_EQ(again["boxes"][0]["text"]["rows"][24], row);
}

// ---- refusals ---------------------------------------------------------------

struct Bad {
    const char* label;
    // Gets its own copy of the accepted design and spoils it in place, so the cases do not affect
    // each other.
    std::function<void(Json&)> change;
    const char* refusal;  // the message, or a part of it
};

TEST_F(JsonDesignTest, RefusalsNameTheMemberAndTheReason) {
    Workspace ws;
    const Json good = sample_json(1, ws);
    // The cases below index boxes[2] and the record and first variable of boxes[1]. These checks
    // stop the test here with a clear failure if the generated sample ever lacks them.
    ASSERT_GE(good["boxes"].size(), 3u);
    ASSERT_FALSE(good["boxes"][1]["record"].is_null());
    ASSERT_FALSE(good["boxes"][1]["variables"].empty());
    // A text row that holds something, in box 1.
    std::size_t row = 0;
    while (good["boxes"][1]["text"]["rows"][row].is_null()) ++row;
    const std::string rp = "boxes[1].text.rows[" + std::to_string(row) + "]";
    // The width of box 1 lets the row cases miss by a known amount: w1 + 1 characters are one too
    // many, and the run "07*0" is followed by a full run of w1 cells so that the empty run is the
    // fault.
    const std::size_t w1 = good["boxes"][1]["width"];
    // Adds n copies of one variable to box 2. With n = 513 the limit of 512 is passed by the
    // copies alone, however many variables the sample has.
    auto var_copies = [](Json& j, std::size_t n) {
        Json v = j["boxes"][1]["variables"][0];
        v["table"] = "";
        for (std::size_t i = 0; i < n; ++i) j["boxes"][2]["variables"].push_back(v);
    };
    // The expected messages carry numbers of the sample made with seed 1, such as 25 screen rows,
    // 4 text rows in box 2 and two local tables, the first named CUST. Another seed or a changed
    // generator means going through these texts again.
    const std::vector<Bad> cases = {
        {"box higher than the screen", [](Json& j) { j["boxes"][2]["height"] = 120; },
         "boxes[2].height: 120 rows, more than the screen's 25"},
        {"box at the row of the end mark", [](Json& j) { j["boxes"][2]["top"] = 65535; },
         "boxes[2].top: 65535, the current layout's mark of the end of its boxes"},
        {"screen of 101 rows", [](Json& j) { j["boxes"][0]["height"] = 101; },
         "boxes[0].height: 101 rows, more than the 100 of a screen"},
        {"frame on the full-screen box", [](Json& j) { j["boxes"][0]["frame_style"] = 1; },
         "boxes[0].frame_style: 1, but the full-screen box has no frame"},
        {"screen size not the root's", [](Json& j) { j["screen"]["rows"] = 24; },
         "screen.rows: 24, but the full-screen box boxes[0] has 25 rows"},
        {"no boxes", [](Json& j) { j["boxes"] = Json::array(); }, "boxes: empty"},
        {"directory in the name", [](Json& j) { j["file"] = "..\\X.SD"; }, "file: '..\\X.SD' has a directory part"},
        {"host directory in the name", [](Json& j) { j["file"] = "sub/x.sd"; }, "file: 'sub/x.sd' has a directory part"},
        {"drive in the name", [](Json& j) { j["file"] = "A:X.SD"; }, "file: 'A:X.SD' has a drive part"},
        {"wildcard in the name", [](Json& j) { j["file"] = "*.SD"; }, "file: '*.SD' is a wildcard"},
        {"the parent directory", [](Json& j) { j["file"] = ".."; }, "file: '..' is no file name (dots alone)"},
        {"a NUL in the name", [](Json& j) { j["file"] = std::string("x\0.sd", 5); }, "file: 'x\\x00.sd' holds control bytes"},
        {"an escape in the name", [](Json& j) { j["file"] = "\x1B[8mx.sd"; }, "file: '\\x1B[8mx.sd' holds control bytes"},
        {"a C1 control in the name", [](Json& j) { j["file"] = "x\xC2\x9B.sd"; }, "file: 'x\\xC2\\x9B.sd' holds control bytes"},
        {"empty name", [](Json& j) { j["file"] = ""; }, "file: '' is empty"},
        {"name longer than a host's", [](Json& j) { j["file"] = std::string(253, 'n') + ".sd"; }, "is longer than 255 bytes"},
        {"name not a string", [](Json& j) { j["file"] = 7; }, "file: a string expected, a number found"},
        {"DOS name not a DOS name", [](Json& j) { j["dos_name"] = "very long.sd"; }, "dos_name: 'very long.sd' is not a DOS name"},
        {"backup tag", [](Json& j) { j["file"] = "X.osd"; }, "file: 'X.osd' has the tag .OSD"},
        {"dictionary tag", [](Json& j) { j["file"] = "X.dic"; }, "file: 'X.dic' has the tag .DIC"},
        {"row wider than its box", [&](Json& j) { j["boxes"][1]["text"]["rows"][row]["text"] = std::string(w1 + 1, 'x'); },
         "wider than the box's"},
        {"row narrower than its box", [&](Json& j) { j["boxes"][1]["text"]["rows"][row]["text"] = "x"; },
         "1 characters, but the box is"},
        {"attribute runs too short", [&](Json& j) { j["boxes"][1]["text"]["rows"][row]["attrs"] = "07*2"; },
         "runs for 2 cells, but the box is"},
        {"attribute run of no cells", [&](Json& j) { j["boxes"][1]["text"]["rows"][row]["attrs"] = "07*0 07*" + std::to_string(w1); },
         "'07*0' is not a run of attributes"},
        {"attribute run not hex", [&](Json& j) { j["boxes"][1]["text"]["rows"][row]["attrs"] = "ZZ*3"; },
         "'ZZ*3' is not a run of attributes"},
        {"rows of another count", [](Json& j) { j["boxes"][2]["text"]["rows"].erase(0); }, "boxes[2].text.rows: 3 rows, 4 expected"},
        {"record name of 9", [](Json& j) { j["boxes"][1]["record"]["name"] = "CUSTOMERS"; },
         "boxes[1].record.name: 9 characters, more than 8"},
        {"string of 256", [](Json& j) { j["boxes"][1]["strings"][4] = std::string(256, 'a'); },
         "boxes[1].strings[4]: 256 characters, more than 255"},
        {"four box strings", [](Json& j) { j["boxes"][1]["strings"].erase(4); }, "boxes[1].strings: 4 strings, 5 expected"},
        {"character outside code page 437", [](Json& j) { j["boxes"][1]["strings"][0] = "\xE2\x82\xAC"; },
         "boxes[1].strings[0]: the character U+20AC is not in code page 437"},
        {"U+0000 in a name", [](Json& j) { j["boxes"][1]["variables"][0]["name"] = std::string("A\0B", 3); },
         "boxes[1].variables[0].name: U+0000"},
        {"type of two characters", [](Json& j) { j["boxes"][1]["variables"][0]["type"] = "NN"; },
         "boxes[1].variables[0].type: 2 characters, one expected"},
        {"513 variables", [&](Json& j) { var_copies(j, 513); }, "the design's variable 513, more than 512"},
        {"word above 65535", [](Json& j) { j["boxes"][1]["left"] = 70000; }, "boxes[1].left: 70000, more than 65535"},
        {"negative word", [](Json& j) { j["boxes"][1]["left"] = -1; }, "boxes[1].left: -1, less than 0"},
        {"fraction", [](Json& j) { j["boxes"][1]["left"] = 1.5; }, "boxes[1].left: a whole number expected, a fraction found"},
        {"string for a number", [](Json& j) { j["boxes"][1]["top"] = "3"; }, "boxes[1].top: a whole number expected, a string found"},
        {"fill above a byte", [](Json& j) { j["boxes"][1]["text"]["fill"] = 256; }, "boxes[1].text.fill: 256, more than 255"},
        {"unknown member", [](Json& j) { j["boxes"][0]["colour"] = 1; }, "boxes[0].colour: not a member of a box"},
        {"missing member", [](Json& j) { j["boxes"][0].erase("top"); }, "boxes[0]: the member top is missing"},
        {"design not an object", [](Json& j) { j = Json::array(); }, "design: a design object expected, an array found"},
        {"frame layer missing", [](Json& j) { j["boxes"][1]["frame"] = nullptr; },
         "boxes[1].frame: null, but the box has frame style"},
        {"frame layer without a frame", [](Json& j) { j["boxes"][0]["frame"] = j["boxes"][0]["text"]; },
         "boxes[0].frame: an object, but a box of frame style 0 has no frame layer"},
        {"local table nobody uses", [](Json& j) {
             // The copy keeps everything of a good table but its name, so the unused name is the
             // one thing to refuse. The sample has two local tables, which puts this one at index
             // 2.
             Json t = j["local_tables"][0];
             t["name"] = "NOBODY";
             j["local_tables"].push_back(t);
         },
         "local_tables[2]: no variable belongs to table 'NOBODY'"},
        {"two local tables of one name", [](Json& j) { j["local_tables"].push_back(j["local_tables"][0]); },
         "local_tables[2].name: 'CUST' is the name of local_tables[0] already"},
        {"local tables without a dictionary", [](Json& j) { j["dictionary"] = nullptr; },
         "local_tables: 2 tables, but the design has no dictionary"},
        {"dictionary without local tables", [](Json& j) { j["local_tables"] = Json::array(); }, "local_tables: empty"},
        {"empty dictionary name", [](Json& j) { j["dictionary"]["name"] = ""; }, "dictionary.name: empty"},
        {"dictionary without tables", [](Json& j) { j["dictionary"]["tables"] = Json::array(); }, "dictionary.tables: empty"},
        {"active index named twice", [](Json& j) {
             j["local_tables"][0]["active_indexes"] = {"A", "B", "A"};
         },
         "local_tables[0].active_indexes[2]: 'A' is named at local_tables[0].active_indexes[0] already"},
        {"33 active relations", [](Json& j) {
             Json a = Json::array();
             // The names R0 to R32 all differ, so the count of 33 is what is wrong and not a
             // repeated name.
             for (int i = 0; i < 33; ++i) a.push_back("R" + std::to_string(i));
             j["local_tables"][0]["active_relations"] = a;
         },
         "local_tables[0].active_relations: 33 active relations, more than 32"},
        {"513 fields", [](Json& j) {
             Json& f = j["dictionary"]["tables"][0]["fields"];
             // Copied before the loop: growing the array can move its elements, and a reference to
             // f[0] would then point at storage that is gone. The copies repeat one field, and
             // still the count is what gets named.
             Json one = f[0];
             while (f.size() < 513) f.push_back(one);
         },
         "dictionary.tables[0].fields: 513 fields, more than 512"},
        // Names other programs open files by: DOS names only.
        {"directories in the dictionary's name", [](Json& j) { j["dictionary"]["name"] = "..\\..\\ETC\\PASSWD"; },
         "dictionary.name: '..\\..\\ETC\\PASSWD' is not a DOS name"},
        {"extension in the dictionary's name", [](Json& j) { j["dictionary"]["name"] = "ORDERS.DIC"; },
         "dictionary.name: 'ORDERS.DIC' is not a DOS name (1 to 8 characters without an extension"},
        {"long host name of another design as the dictionary's", [](Json& j) { j["dictionary"]["name"] = "my orders"; },
         "dictionary.name: 'my orders' is not a DOS name"},
        {"blank in a local table's name", [](Json& j) { j["local_tables"][0]["name"] = "MY CUST"; },
         "local_tables[0].name: 'MY CUST' is not a DOS name"},
        {"drive in a dictionary table's name", [](Json& j) { j["dictionary"]["tables"][0]["name"] = "C:CUST"; },
         "dictionary.tables[0].name: 'C:CUST' is not a DOS name"},
        // Byte 1Bh (ESC, "\u2190" in the JSON) and "[8m" would hide what follows on a terminal.
        {"control bytes in an active index's name",
         [](Json& j) { j["local_tables"][0]["active_indexes"][0] = "\xE2\x86\x90[8mX"; },
         "local_tables[0].active_indexes[0]: '\\x1B[8mX' is not a DOS name (8.3,"},
        {"directory in a dictionary index's name", [](Json& j) {
             // Six strings, as an index needs, with the directory in the first. The path therefore
             // ends in [0][0]: first index, first string.
             j["dictionary"]["tables"][0]["indexes"] = Json::array({Json::array({"..\\BYNO", "custno.ntx", "", "", "", ""})});
         },
         "dictionary.tables[0].indexes[0][0]: '..\\BYNO' is not a DOS name"},
        {"index of five strings", [](Json& j) {
             j["dictionary"]["tables"][0]["indexes"] = Json::array({Json::array({"a", "b", "c", "d", "e"})});
         },
         "dictionary.tables[0].indexes[0]: 5 strings, 6 expected"},
    };
    // All cases share ws and none resets it, so anything a refusal left there would show in the
    // emptiness check and could disturb the next case.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.label);
        Json j = good;
        c.change(j);
        std::string why;
        JsonDesign info;
        EXPECT_EQ(design_from_json(j, ws, info, &why), 0);
        // A search and not an equality, because some entries give only part of the message, where
        // the rest depends on the sample.
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        // A refused design leaves nothing behind.
        EXPECT_TRUE(ws.boxes.empty() && ws.vars.empty() && ws.lta.empty() && !ws.dict);
    }
    // The same object unchanged is taken.
    std::string why;
    JsonDesign info;
    // The counterpart of the cases: the unspoiled object is taken, so each refusal came from its
    // change, and the workspace is still usable after them.
    EXPECT_EQ(design_from_json(good, ws, info, &why), 1) << why;
    EXPECT_EQ(info.file, "ORDERS.SD");
    EXPECT_EQ(info.dos_name, "ORDERS.SD");
    reset_workspace(ws);
    // Any host name without a directory, and a design without its DOS
    // name (JSON written before it was given).
    for (const char* host : {"very long design name.sd", "caf\xC3\xA9.sd", "low00.sd", ".x.sd", "a b..c"}) {
        SCOPED_TRACE(host);
        Json named = good;
        named["file"] = host;
        named.erase("dos_name");
        EXPECT_EQ(design_from_json(named, ws, info, &why), 1) << why;
        EXPECT_EQ(info.file, host);
        // info is used again from the calls before, where dos_name was "ORDERS.SD", so an empty
        // string also shows that the old value does not stay behind.
        EXPECT_EQ(info.dos_name, "");
        reset_workspace(ws);
    }
    // The dictionary name a conversion stores for a long host name (its
    // base) is taken when the design's file is that host file, and only then.
    Json own = good;
    own["dictionary"]["name"] = "my orders";
    // The last argument is the base of the host file's name. It admits this one dictionary name;
    // with another base the name has to pass as a DOS name again and fails on its blank.
    EXPECT_EQ(design_from_json(own, ws, info, &why, "my orders"), 1) << why;
    reset_workspace(ws);
    EXPECT_EQ(design_from_json(own, ws, info, &why, "my invoices"), 0);
    EXPECT_NE(why.find("dictionary.name: 'my orders' is not a DOS name"), std::string::npos) << why;
}

TEST_F(JsonDesignTest, BoxesStopWhereThePCsMemoryEnds) {
    // 150 full boxes need more than the PC's memory: refused by the box
    // where the memory ends, not by the allocator ending the program.
    Workspace ws;
    Json j = sample_json(1, ws);
    Json full = j["boxes"][2];
    // The variables are removed so that 150 copies cannot run into the limit of 512 variables
    // before the memory ends.
    full["height"] = 25, full["width"] = 80, full["top"] = 0, full["left"] = 0, full["variables"] = Json::array();
    // The two go together: a frame style of 0 with a frame layer, or another style without one,
    // would be refused for that reason first.
    full["frame"] = nullptr, full["frame_style"] = 0;
    full["text"]["rows"] = Json::array();
    // No cell is a blank, so no row can be stored as missing. At two bytes a cell each box needs
    // 25 * 80 * 2 = 4,000 bytes, and 150 of them 600,000 for the cells alone.
    for (int r = 0; r < 25; ++r) full["text"]["rows"].push_back({{"text", std::string(80, 'x')}, {"attrs", "17*80"}});
    for (int i = 0; i < 150; ++i) j["boxes"].push_back(full);
    std::string why;
    JsonDesign info;
    EXPECT_EQ(design_from_json(j, ws, info, &why), 0);
    EXPECT_NE(why.find("it needs more memory than the PC has"), std::string::npos) << why;
    // Only the start of the path is checked, as the box at which memory ends depends on what the
    // rest of the design takes.
    EXPECT_EQ(why.substr(0, 6), "boxes[");
}

TEST(JsonText, NotJsonIsRefusedWithItsLineAndColumn) {
    struct Case {
        const char* text;
        const char* where;
    };
    for (const Case& c : {Case{"[\n  {\"file\": 1,}\n]", "line 2, column 14: "}, Case{"", "line 1, column 1: "},
                          Case{"{\"a\": tru}", "line 1, column 10: "}, Case{"[1] x", "line 1, column 5: "},
                          // A number no number type holds: refused, not thrown.
                          Case{"[\n 1,\n  2e99999]", "line 3, column 3: number overflow"}}) {
        SCOPED_TRACE(c.text);
        Json j;
        std::string why;
        JsonFault fault = JsonFault::none;
        EXPECT_FALSE(parse_json(c.text, j, &why, &fault));
        // Compares the beginning only; in most cases the parser's own wording follows the
        // position.
        EXPECT_EQ(why.substr(0, std::strlen(c.where)), c.where) << why;
        EXPECT_EQ(fault, JsonFault::syntax);
    }
}

// Nesting deeper than the JSON of designs and members given twice are
// refused with their path, before any tree is built; brackets and repeated
// names inside strings or in different objects are no such thing.
TEST(JsonText, DeepNestingAndMembersGivenTwiceAreRefusedWithTheirPath) {
    // nest(2) is "[[]]", and zeros(2) below is "[0][0]", the path to a first element two levels
    // down. An array nested one level too deep is thus named by max_json_depth steps.
    const auto nest = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    const auto zeros = [](std::size_t n) {
        std::string p;
        while (n--) p += "[0]";
        return p;
    };
    // The depth is written out as 16 here while the cases use max_json_depth, so the two have to
    // be changed together.
    const std::string too_deep = ": nested deeper than 16 arrays and objects";
    struct Case {
        std::string text, refusal;  // refusal empty: taken
    };
    // The surrounding object counts as a level: "boxes" with 16 arrays inside it makes 17, and the
    // path is the member's name and fifteen steps. Brackets in a string count for nothing, and a
    // name may return in a nested or neighbouring object.
    const std::vector<Case> cases = {
        {nest(max_json_depth), ""},
        {nest(max_json_depth + 1), zeros(max_json_depth) + too_deep},
        {"{\"boxes\": " + nest(max_json_depth) + "}", "boxes" + zeros(max_json_depth - 1) + too_deep},
        // 60 million brackets take no more than the text: refused at the 17th.
        {std::string(60'000'000, '['), zeros(max_json_depth) + too_deep},
        {"[\"" + std::string(100, '[') + "\"]", ""},
        {"[{\"file\": \"A.SD\"}, {\"boxes\": [{\"top\": 1, \"left\": 2, \"top\": 3}]}]",
         "[1].boxes[0].top: a member given twice in one object"},
        {"{\"file\": \"A.SD\", \"file\": \"B.SD\"}", "file: a member given twice in one object"},
        {"{\"a\\u001b[8m\": 1, \"a\\u001b[8m\": 2}", "a\\x1B[8m: a member given twice"},
        {"[{\"file\": 1, \"x\": {\"file\": 2}}, {\"file\": 3}]", ""},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, or a failure in the case of 60 million brackets would print them
        // all.
        SCOPED_TRACE(c.text.substr(0, 80));
        Json j;
        std::string why;
        JsonFault fault = JsonFault::none;
        const bool taken = parse_json(c.text, j, &why, &fault);
        if (c.refusal.empty()) {
            EXPECT_TRUE(taken) << why;
            EXPECT_EQ(fault, JsonFault::none);
            continue;
        }
        EXPECT_FALSE(taken);
        // A fault of shape and not of syntax, even for the unclosed brackets: the depth is refused
        // before the missing ends are reached.
        EXPECT_EQ(fault, JsonFault::shape);
        EXPECT_EQ(why.substr(0, c.refusal.size()), c.refusal);
        EXPECT_TRUE(j.is_null());
    }
}

TEST(JsonText, DesignFileNames) {
    // Any name a host folder holds, without a way out of it.
    for (const char* ok : {"A", "TYPE4.SD", "orders.sd", "very long design name.sd", "caf\xC3\xA9.sd", "A B..C.",
                           ".hidden.sd", "...x", "~$tmp"})
        EXPECT_EQ(file_name_fault(ok), "") << ok;
    // Each name breaks one rule. The byte E9h opens a sequence of three in UTF-8, but a dot
    // follows it; "." and ".." are refused as dots alone, while "...x" above is taken; and 256
    // bytes is one more than the limit.
    const std::pair<std::string, const char*> bad[] = {
        {"", "is empty"},
        {"A/B.SD", "has a directory part"},
        {"A\\B.SD", "has a directory part"},
        {"C:A.SD", "has a drive part (a colon)"},
        {"A?.SD", "is a wildcard"},
        {"..", "is no file name (dots alone)"},
        {".", "is no file name (dots alone)"},
        {"a\tb.sd", "holds control bytes"},
        {"a\x7F.sd", "holds control bytes"},
        {"caf\xE9.sd", "is not UTF-8"},
        {std::string(256, 'n'), "is longer than 255 bytes"},
    };
    // The whole text is compared, so a name refused under another rule than the one listed fails
    // too.
    for (const auto& [name, why] : bad) EXPECT_EQ(file_name_fault(name), why) << name;
}

}  // namespace
