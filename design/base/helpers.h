// Guarded allocation, DOS file names and small string helpers of the design
// layer, sdconv and sdview: none of them needs the screen.
//
// Memory.  Every allocation of the converter goes through xalloc, which
// never returns empty-handed.  Allocations are charged to the emulated
// PC's free memory (pc::reserve / pc::release): a block costs its size
// rounded up to whole 16-byte paragraphs plus one paragraph of header, as
// on a DOS far heap, so DOS's largest-block figure
// (pc::dos_largest_block) goes down as the converter allocates and up
// again as it frees.  When the budget (or the host) cannot give a block,
// xalloc has its "memory has been overbooked" message written with the
// size (by the screen library, see on_overbooked) and ends the program
// with exit code 0; while an OverbookedThrows lives it
// throws Overbooked instead, for a caller that refuses what it was loading
// and goes on.  xfree gives a block and its budget back.
//
// Paths.  Path buffers hold 80 bytes: at most 79 characters and the NUL.
// A path is taken apart in the DOS 8.3 model into drive (2), directory up
// to the last backslash or slash (65), name up to the last dot (8) and
// extension with its dot (4); longer pieces are cut to those limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

constexpr std::size_t path_max = 80;  // bytes of a path buffer, NUL included

// ---- Allocation ----------------------------------------------------------------
void* xalloc(std::size_t size);
void* xcalloc(std::size_t size);  // xalloc, zero-filled
void xfree(void* p);              // null does nothing
// n zero-filled plain records of type T (trivial types only), freed with xfree.
template <class T>
T* xcalloc_of(std::size_t n = 1) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "xcalloc_of holds plain records only");
    return static_cast<T*>(xcalloc(sizeof(T) * n));
}
// Who writes the "memory has been overbooked" message with the size of the
// block refused (the screen library, as it starts); with none, nothing is
// written before the program ends.
void on_overbooked(void (*report)(std::size_t size));
// What xalloc throws, inside an OverbookedThrows scope, when the budget or
// the host cannot give a block of `size` bytes.
struct Overbooked {
    std::size_t size;
};
// For its lifetime an allocation that cannot be had throws Overbooked
// instead of writing the message and ending the program.  What was taken
// before is the holders' to give back (the workspace owns its blocks).
class OverbookedThrows {
public:
    OverbookedThrows();
    ~OverbookedThrows();
    OverbookedThrows(const OverbookedThrows&) = delete;
    OverbookedThrows& operator=(const OverbookedThrows&) = delete;

private:
    bool saved_;
};
// Live blocks and the bytes they hold (tests: nothing leaks).
std::size_t xalloc_live_blocks();
std::size_t xalloc_live_bytes();
// Serial number of the newest block allocated so far; blocks are numbered
// 1, 2, ... in the order they are allocated.
std::uint64_t xalloc_serial();
// Frees every live block newer than serial and gives its budget back:
// a test frees what a run ended midway left behind, and nothing of others.
void xfree_since(std::uint64_t serial);
// Frees every live block (xfree_since(0)).
void reset_alloc();

// ---- Files ------------------------------------------------------------------------
// Gives the file path the extension ext (".OSD"): deletes any file of the
// new name (unless the caller has just found there is none: delete_old
// false), then renames.  The extension replaced is the one of the last
// component (a dot in a directory name is not taken).  0 on success, -1.
// path itself is unchanged.
int rename_ext(const char* path, const char* ext, bool delete_old = true);

// ---- Path building -------------------------------------------------------------
// Drive and directory of dir_src (after dir_slash, so C:\QV is a
// directory), name of name_src, extension of ext_src, into dst (80 bytes;
// allocated with xalloc when dst is null).  Returns dst.
char* make_path(char* dst, const char* dir_src, const char* name_src, const char* ext_src);
// 1 when make_path with these sources would cut no piece and give at most
// 79 characters; 0 when the result would not be the path asked for.
int path_fits(const char* dir_src, const char* name_src, const char* ext_src);
// The path of a file name in the drive and directory of pattern, taken as
// written (no dir_slash: the pattern names files, so README or DATA\* keep
// their directory): name and extension from name.  dst as make_path.
char* make_path_in(char* dst, const char* pattern, const char* name);
int path_in_fits(const char* pattern, const char* name);
// Copy of src with a backslash added unless it is empty, holds a dot, ends
// in a backslash, slash or colon, or its last component holds a wildcard
// (* or ?), which makes it a pattern (dst 80 bytes, xalloc'ed when null).
char* dir_slash(char* dst, const char* src);
// Just past the last backslash (or slash); else past the last colon; else path.
const char* name_of(const char* path);
char* name_of(char* path);
// The last dot of path, or an empty string when it holds none.
const char* ext_of(const char* path);
// In place: drops drive and directory (as name_of) / cuts at the last dot.
// Both return path.
char* strip_dir(char* path);
char* strip_ext(char* path);
// Byte-wise comparison of *a and *b (the picker's sort order).
int name_cmp(const char* const* a, const char* const* b);

// ---- Strings and blocks -----------------------------------------------------------
// First character that is neither blank nor tab; s itself when there is none.
const char* skip_blanks(const char* s);
char* skip_blanks(char* s);
// Removes blanks and tabs at both ends in place; returns the new length.
int trim_blanks(char* s);
// Last character that is neither blank nor tab, no further back than s[0]
// (s must not be empty).
char* last_nonblank(char* s);
void fill_cells(std::uint16_t* dst, std::uint16_t cell, std::size_t count);
