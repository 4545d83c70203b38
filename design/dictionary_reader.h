// Reading dictionary files (.DIC): the mirror of `write_dict`.
//
// The file is the five signature bytes, the table count and one block per
// table: six optional strings (name, str1 .. str5), w1, the field count
// and the fields from the last to the first, the index count and the
// indexes, the relation count and the relations.  The reader gives the
// fields back in list order (the order they were added), so that writing
// the dictionary read gives the same bytes.
//
// Hostile input: a file that does not begin with the signature, ends
// early, holds a string longer than 255 characters, more than 128 tables,
// 512 fields in a table or 128 indexes or relations in a table, or bytes
// after its last table is refused with a reason; the dictionary is then
// empty.  Counts are checked before anything is allocated, and every
// string and record held comes from the file's own bytes, so a file makes
// the reader take memory in proportion to its size and no more.
#pragma once

#include <string>

#include "design/dictionary.h"
#include "design/stream.h"

namespace design {

// Reads the dictionary whose stream is open in `in` (at its first byte)
// into `d`: its tables, fields, indexes and relations.  The name of `d` is
// left as it is (the file does not store it).  Returns 1 when `d` holds
// the dictionary; 0 when the file is refused, `d` then without tables and
// `refusal` (when given) holding the reason in words.
int read_dict(dict& d, Stream& in, std::string* refusal = nullptr);

}  // namespace design
