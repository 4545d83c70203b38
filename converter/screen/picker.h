// Files by pattern: the directory scan, running an action on every
// matching file, and the full-screen file picker that lists the matches,
// lets the user type a file name or another directory instead, and hands
// back the chosen file already open.
//
// Only ordinary files are listed (read-only and archive files included;
// hidden and system files, directories, the volume label and host names
// beginning with a dot never).  Names are bare DOS names in upper case,
// found on the host whatever their case.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

#include "converter/screen/video.h"
#include "pc/dos.h"

// Result of a directory scan.
// A plain record, allocated zero-filled through xalloc.
struct scan {
    int count;        // matching files listed
    int cut;          // 1 when more files match than memory holds: the rest are not listed
    char path[80];    // the pattern scanned (the caller's, or dir\*.* for a directory)
    char** names;     // count names, sorted byte for byte; null when count is 0
    char* storage;    // all names, each NUL-terminated; null when count is 0
};

// Scans pattern; a pattern that matches no file but names a directory
// scans that directory's "*.*".  Every match is listed while the memory
// budget holds its name and what the picker needs to show the list; the
// names past that are left out and `cut` is set.  Never null.  Free with
// scan_free.
scan* dir_scan(const char* pattern);
// Frees s and its names; 1, or 0 for a null pointer.
int scan_free(scan* s);

// Calls action once per matching file, in sorted order, with the file's
// path (the pattern's drive and directory and the name).  No match: the
// message "<pattern> : no files match.".  A pattern longer than 79
// characters is refused with a message (0 is returned), and a match whose
// path would not fit the 80-byte path buffer is reported and skipped,
// never cut into another name.  Matches that memory could not hold are
// named in a message after the others.  Returns the number of matches
// taken.
int for_each_match(const char* pattern, const std::function<void(const char*)>& action);
// The same over a scan already made (s stays the caller's): every match
// whose path fits is given to action.  Returns the number of matches.
int for_each_scanned(const scan* s, const std::function<void(const char*)>& action);

// The file picker: files matching pattern in dir (dir may be empty: the
// current directory).  Opens the chosen file with the stream mode mode
// ("rb", "wb", "r+b", "ab" ...) and returns it with its path in result
// (80 bytes); returns a closed File when the user gives up (Esc) or a file
// chosen from the list cannot be opened.  row and col (from 0) place the
// list window's top-left corner.  title is not shown: the window carries
// the scanned pattern.  Every match is listed (a list that memory cut
// short says so in its bottom border), with "<type it in>" always last.
pc::File pick_file(char* result, const char* dir, const char* pattern, const char* title,
                   const char* mode, int row, int col);
// The picker proper on a complete pattern path.
pc::File pick_worker(char* result, const char* path, const char* title, const char* mode,
                     int row, int col);
// Asks for a file name in the full-width prompt window on row 2, starting
// with buf's text; 1 with the trimmed answer in buf (at most width - 1
// characters; buf must hold width + 1 bytes), 0 after Esc or an empty answer.
int ask_name(const char* prompt, char* buf, int width);

// Small formatter into dst (size bytes; the result is always terminated and
// cut to fit): after '%' the letter, in either case, S a string, C a
// character, I signed decimal, X four upper-case hexadecimal digits; '%'
// and any other character gives that character.  Returns dst.
char* sformat_list(char* dst, std::size_t size, const char* fmt, std::initializer_list<fmt_arg> args);
template <class... A>
char* sformat(char* dst, std::size_t size, const char* fmt, const A&... args) {
    return sformat_list(dst, size, fmt, {fmt_arg(args)...});
}

// Opens name with a stream mode and returns it; on failure shows the
// message window with name, " : " and text (" Can't open file" when text
// is null) and returns a closed File.
pc::File open_or_warn(const char* name, const char* mode, const char* text = nullptr);

// Opens a DOS file with a stream mode: "r" read, "w" create/truncate, "a"
// append (created when missing), "+" read and write; "b" and "t" are
// accepted and mean nothing here.  A closed File on failure (no message).
pc::File open_stream(const char* name, const char* mode);

// Forgets the picker's last typed name (tests).
void reset_picker();
