// The data dictionary: the definitions of the database tables a design's
// variables belong to.  Legacy designs carry those definitions inside the
// design; the current system keeps them in a .DIC file beside the design,
// which `write_dict` writes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace design {

class Stream;
struct var;

// Limits of the dictionary lists.
constexpr std::size_t max_dictabs = 128;   // tables in one dictionary
constexpr std::size_t max_fields = 512;    // fields in one table
constexpr std::size_t max_dindex = 128;    // indexes in one table, and relations

// The five bytes every .DIC file begins with, the same in every dictionary
// file this system writes or checks: "QVDC" and a DOS end-of-file mark
// (1Ah), so that typing the file at a DOS prompt shows just the tag.
inline constexpr std::array<std::uint8_t, 5> dic_signature = {0x51, 0x56, 0x44, 0x43, 0x1A};

// One field of a table: the leading fields of a variable.
struct dfield {
    std::string name;
    char type = 0;
    std::uint16_t width = 0, dec = 0;
    std::array<std::string, 10> s;  // s0 .. s9
};

// An index or a relation of a table: six strings, str1 (its name) to str6.
struct dindex {
    std::array<std::string, 6> str;
};
using drel = dindex;

struct DICTAB {
    std::string name, str1, str2;
    std::uint16_t w1 = 0;
    std::string str3, str4, str5;
    std::vector<dfield> fields;      // nfld = fields.size(), in the order added
    std::vector<dindex> indexes;     // nidx
    std::vector<drel> relations;     // nrel
};

struct dict {
    std::string name;                          // the design file's base name
    std::vector<std::unique_ptr<DICTAB>> tables;  // in the order added, at most 128
};

// A dictionary named after the path: its base name without drive,
// directory or extension (the path is taken as an 80-byte buffer).
std::unique_ptr<dict> create_dict(const char* path);
DICTAB* find_dictab(dict& d, const std::string& name);
dfield* find_field(DICTAB& t, const std::string& name);
// Appends a new empty table; none when the dictionary already holds 128.
DICTAB* add_dictab(dict& d);
// Appends a field copied from the variable; false when the table is full.
bool add_field(DICTAB& t, const var& v);
void copy_field(dfield& f, const var& v);
// Append an index / relation record; false when the list is full.
bool add_dindex(DICTAB& t, dindex rec);
bool add_drel(DICTAB& t, drel rec);

// Writes the .DIC layout: the signature, the table count, and per table
// its six strings, w1, the fields last to first, the indexes and the
// relations.
void write_dict(const dict& d, Stream& s);

}  // namespace design
