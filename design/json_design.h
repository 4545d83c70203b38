// Designs as JSON and back.
//
// `design_to_json` writes what the current layout keeps of a workspace
// (and what the dictionary file beside it holds) as one JSON object:
//
//   file          the design's file name as it lies in the host folder
//                 ("TYPE4.SD", "very long design name.sd")
//   dos_name      its DOS name, for reference ("VERYLO~1.SD"); may be left
//                 out when read back
//   screen        rows and columns of the design's screen
//   dictionary    null when the design names no dictionary; else its name
//                 and its tables (null when the .DIC was not read)
//   local_tables  the local tables in use, with active indexes/relations
//   boxes         every box in list order, the full-screen box first,
//                 each with its layers' rows (text as Unicode, attributes
//                 as runs) and the variables it holds
//
// The object is what the writer would store: a text row that is blank is
// null, a frame row that is standard (the box's frame characters around a
// see-through interior, what a missing row reads back as) is null, a
// local table no variable uses and a dictionary not in use are
// left out.  So the JSON of a design and the JSON of the current file
// written from it are the same.  docs/design.schema.json describes every
// member.
//
// `design_from_json` is the way back: it checks every member (types,
// ranges, lengths, the limits of the layout) and fills a workspace that
// `save_design` and `write_dict` write; a refusal names the JSON path of
// the member and the reason ("boxes[2].height: 120 rows, more than the
// screen's 25").
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "design/dictionary.h"
#include "design/workspace.h"

namespace design {

using Json = nlohmann::ordered_json;

// The JSON of the design in `ws` from the file `file`.  `tables` is the
// dictionary whose tables the object lists (the .DIC read beside a current
// design, or the dictionary a legacy load built), or none.
// `dos_name` is the DOS name of the file (its alias when the host name is
// none); when empty, the upper case of `file` stands for it if that is a
// DOS name, else the member is left out.
Json design_to_json(const Workspace& ws, const dict* tables, const std::string& file,
                    const std::string& dos_name = {});

// What a design object says besides the workspace.
struct JsonDesign {
    std::string file;        // its host file name (checked by file_name_fault)
    std::string dos_name;    // the DOS name it gives, or empty
    bool dic_tables = false; // the object holds the dictionary's tables: ws.dict then is the .DIC to write
};

// Fills `ws` (emptied first) from the design object `j`.  Returns 1 when
// the workspace holds the design, ready for save_design (and, with
// out.dic_tables, for write_dict of ws.dict); 0 when the object is refused,
// the workspace then empty and `refusal` "PATH: reason".  Boxes and rows
// are taken only while the PC has the memory that reading the design back
// needs.
//
// Where the layout stores a name (the dictionary's, a table's, an index's)
// it must be a DOS name (pc::dos_name_ok; without an extension for the
// dictionary and the tables, whose files add theirs).  `own_dict_name` is
// one more name the dictionary may bear: the base of the long host name
// the design's file stands for ("very long design name" for VERYLO~1.SD),
// which a conversion stores as the dictionary's name.
int design_from_json(const Json& j, Workspace& ws, JsonDesign& out, std::string* refusal,
                     const std::string& own_dict_name = {});

// What parse_json refused.
enum class JsonFault {
    none,
    syntax,  // not JSON: the refusal begins "line L, column C: "
    shape,   // JSON, but nested deeper than the JSON of designs ever is, or
             // with a member given twice in one object: the refusal begins
             // with the member's path ("[0].boxes[1].top: ")
    memory,  // the tree would not fit the memory the program has
};

// Deepest nesting of arrays and objects taken: the JSON of an array of
// designs nests 7 deep (the array, a design, its boxes, a box, a layer,
// its rows, a row), so this leaves a margin and no more.
constexpr std::size_t max_json_depth = 16;

// Parses JSON text; false with the refusal and, when `fault` is given, its
// kind.  Nesting and duplicate members are looked at before the tree is
// built, so text that nests millions deep takes no more memory than its
// own bytes; a member given twice is refused rather than one of the two
// silently kept.
bool parse_json(const std::string& text, Json& out, std::string* refusal, JsonFault* fault = nullptr);

// Longest host file name taken (the longest a Linux file system holds).
constexpr std::size_t max_file_name = 255;

// Why `name` cannot be the file of a design in its folder, or empty when it
// can: any name the host allows ("very long design name.sd", "café.sd"),
// but no directory or drive part, no wildcard, no name of dots alone
// ("..") and no NUL or other control byte; UTF-8, at most max_file_name
// bytes.  The text reads after the quoted name ("has a directory part").
std::string file_name_fault(const std::string& name);

// Code page 437 bytes as UTF-8, byte 00h as U+0000 (every byte its own
// character, so that the way back gives the same bytes).
std::string cp437_json(const std::string& bytes);

}  // namespace design
