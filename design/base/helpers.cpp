// Guarded allocation, DOS file names and string helpers.
#include "design/base/helpers.h"

#include <cstdlib>
#include <string>

#include "pc/dos.h"
#include "pc/dos_path_pieces.h"
#include "pc/machine.h"

// ---- Allocation ------------------------------------------------------------------
namespace {

// Every live block carries this header (one paragraph on the emulated
// machine's books) and sits on a list, so that tests can see leaks and
// reset_alloc can give everything back after a run that ended midway.
struct alignas(16) Block {
    // Neighbour towards the head of the list, so the next newer block; null marks the head, and
    // xfree relies on that to know when live itself must move.
    Block* prev;
    Block* next;
    std::size_t size;    // bytes asked for
    std::size_t charge;  // bytes taken from the machine's budget
    // Blocks are pushed at the head with rising numbers, so serials fall strictly from live to the
    // tail; xfree_since depends on this order.
    std::uint64_t serial;
};

Block* live = nullptr;  // newest first
// Goes up with each block and is not set back by reset_alloc, so a serial noted earlier can still
// be compared with later blocks.
std::uint64_t last_serial = 0;
std::size_t live_blocks = 0;
std::size_t live_bytes = 0;

// Rounds up to whole paragraphs and adds the header's: 0 bytes cost 16, 1 and 16 bytes cost 32, 17
// bytes cost 48.
std::size_t charge_of(std::size_t size) { return (size + 15) / 16 * 16 + 16; }

bool overbooked_throws = false;

void (*overbooked_report)(std::size_t size) = nullptr;

// Must not return: xalloc has no path of its own after a refusal. The throw is tested first, so
// inside an OverbookedThrows scope no message is written.
[[noreturn]] void overbooked(std::size_t size) {
    if (overbooked_throws) throw Overbooked{size};
    if (overbooked_report) overbooked_report(size);
    pc::dos_exit(0);
}

}  // namespace

void* xalloc(std::size_t size) {
    // Refusing anything above 1 GiB first keeps the rounding in charge_of and the sum given to
    // malloc from wrapping round to a small number.
    if (size > (std::size_t{1} << 30)) overbooked(size);
    const std::size_t charge = charge_of(size);
    // The budget is asked before the host, so a refusal here leaves nothing to undo.
    if (!pc::reserve(charge)) overbooked(size);
    void* raw = std::malloc(sizeof(Block) + size);
    if (!raw) {
        // The charge goes back before overbooked is called, because that call does not return and,
        // when it throws, the program goes on with the same budget.
        pc::release(charge);
        overbooked(size);
    }
    Block* b = static_cast<Block*>(raw);
    b->prev = nullptr;
    b->next = live;
    b->size = size;
    b->charge = charge;
    b->serial = ++last_serial;
    if (live) live->prev = b;
    live = b;
    ++live_blocks;
    live_bytes += size;
    // The caller gets the address just past the header. alignas makes sizeof(Block) a multiple of
    // 16, so the data is as well aligned to 16 as the header is.
    return b + 1;
}

void on_overbooked(void (*report)(std::size_t size)) { overbooked_report = report; }

// Remembers the earlier setting rather than assuming false, so the end of an inner scope leaves an
// outer one in force.
OverbookedThrows::OverbookedThrows() : saved_(overbooked_throws) { overbooked_throws = true; }
OverbookedThrows::~OverbookedThrows() { overbooked_throws = saved_; }

void* xcalloc(std::size_t size) {
    void* p = xalloc(size);
    std::memset(p, 0, size);
    return p;
}

// p must be a pointer xalloc gave out and not yet freed: the header is found by stepping back one
// Block.
void xfree(void* p) {
    if (!p) return;
    Block* b = static_cast<Block*>(p) - 1;
    if (b->prev)
        b->prev->next = b->next;
    else
        live = b->next;
    if (b->next) b->next->prev = b->prev;
    --live_blocks;
    live_bytes -= b->size;
    // The charge is read from the header, so this has to come before the block is freed.
    pc::release(b->charge);
    std::free(b);
}

std::size_t xalloc_live_blocks() { return live_blocks; }
std::size_t xalloc_live_bytes() { return live_bytes; }

std::uint64_t xalloc_serial() { return last_serial; }

// Each xfree moves live to the next older block, and the loop stops at the first one not newer.
// With 7, 5 and 3 live and serial 4, blocks 7 and 5 go.
void xfree_since(std::uint64_t serial) {
    while (live && live->serial > serial) xfree(live + 1);
}

void reset_alloc() { xfree_since(0); }

// ---- Path pieces -------------------------------------------------------------------
namespace {

bool is_sep(char c) { return pc::is_dos_sep(c); }

// A path taken apart, pieces not yet cut to their limits.
struct Pieces {
    // dir keeps its closing separator and ext its dot, so joining the pieces gives the path again.
    std::string drive, dir, name, ext;
};

// The limits add up to 2 + 65 + 8 + 4 = 79, just what a path buffer holds beside its NUL.
constexpr std::size_t drive_max = 2, dir_max = 65, name_max = 8, ext_max = 4;

// C:\QV\A.B.OSD gives C:, \QV\, A.B and .OSD. A null path gives four empty pieces.
Pieces split(const char* path) {
    Pieces p;
    if (!path) return p;
    while (*path == ' ') ++path;
    // Up to 80 characters are kept, one more than fits a buffer, so that fits can still see that a
    // path is too long.
    std::string s(path, strnlen(path, path_max));
    std::size_t i = 0;
    if (s.size() >= 2 && s[1] == ':') {
        p.drive = s.substr(0, 2);
        i = 2;
    }
    std::size_t last = std::string::npos;
    for (std::size_t k = i; k < s.size(); ++k)
        if (is_sep(s[k])) last = k;
    std::size_t rest = i;
    if (last != std::string::npos) {
        p.dir = s.substr(i, last + 1 - i);
        rest = last + 1;
    }
    std::string comp = s.substr(rest);
    // These name directories. Without this case the split at the last dot would turn .. into a
    // name and an extension of one dot each.
    if (comp == "." || comp == "..") {
        p.dir += comp;
        return p;
    }
    std::size_t dot = comp.rfind('.');
    if (dot == std::string::npos) {
        p.name = comp;
    } else {
        // A bare extension such as .OSD gives an empty name here, which is what lets combine take
        // ext_src through split.
        p.name = comp.substr(0, dot);
        p.ext = comp.substr(dot);
    }
    return p;
}

std::string dir_slashed(const char* src) {
    std::string s(src ? src : "", src ? strnlen(src, path_max) : 0);
    if (s.empty()) return s;
    const char last = s.back();
    if (last == '\\' || last == '/' || last == ':') return s;
    if (s.find('.') != std::string::npos) return s;
    // A last component with wildcards is a pattern, not a directory: without
    // this, a pattern such as DATA\* would become the directory DATA\*\.
    if (s.find_first_of("*?", pc::name_start(s)) != std::string::npos) return s;
    return s + '\\';
}

std::string join(const Pieces& p) {
    std::string out = p.drive.substr(0, drive_max);
    std::string dir = p.dir.substr(0, dir_max);
    out += dir;
    // The separator can be missing when the directory ends in . or .., or when the cut to 65
    // characters took it off.
    if (!dir.empty() && !is_sep(dir.back())) out += '\\';
    out += p.name.substr(0, name_max);
    out += p.ext.substr(0, ext_max);
    // With that added separator the pieces can reach 80 characters, one too many.
    if (out.size() > path_max - 1) out.resize(path_max - 1);
    return out;
}

char* store(char* dst, const std::string& s) {
    if (!dst) dst = static_cast<char*>(xalloc(path_max));
    // dir_slash comes here without join's limit: 79 characters and an added backslash make 80, and
    // the backslash is dropped again.
    const std::size_t n = s.size() < path_max ? s.size() : path_max - 1;
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
    return dst;
}

// Mirrors join, counting the separator join would add, so a change to one has to be made in the
// other.
bool fits(const Pieces& p) {
    if (p.drive.size() > drive_max || p.dir.size() > dir_max || p.name.size() > name_max ||
        p.ext.size() > ext_max)
        return false;
    std::size_t total = p.drive.size() + p.dir.size() + p.name.size() + p.ext.size();
    if (!p.dir.empty() && !is_sep(p.dir.back())) ++total;
    return total <= path_max - 1;
}

// C:\QV, DATA\SALES.DB and .OSD combine to C:\QV\SALES.OSD. Only the directory source goes through
// dir_slashed; the directory of name_src is ignored.
Pieces combine(const char* dir_src, const char* name_src, const char* ext_src) {
    const std::string d = dir_slashed(dir_src);
    Pieces a = split(d.c_str());
    const Pieces b = split(name_src);
    const Pieces c = split(ext_src);
    a.name = b.name;
    a.ext = c.ext;
    return a;
}

// split looks at 80 bytes at most, so a longer source would lose its tail unnoticed; this test
// catches it first.
bool too_long(const char* s) { return s && strnlen(s, path_max + 1) > path_max; }

}  // namespace

int rename_ext(const char* path, const char* ext, bool delete_old) {
    if (!path || !ext) return -1;
    const std::string_view given(path, strnlen(path, path_max));
    if (given.size() > path_max - 1) return -1;
    const std::string s = pc::with_ext(given, ext);
    // Both length tests come before the delete, so a path refused for its length costs no file.
    if (s.size() > path_max - 1) return -1;
    // The result is not looked at, since there may be no such file; the rename alone decides what
    // is returned.
    if (delete_old) pc::dos_delete(s.c_str());
    return pc::dos_rename(path, s.c_str()) == 0 ? 0 : -1;
}

char* make_path(char* dst, const char* dir_src, const char* name_src, const char* ext_src) {
    return store(dst, join(combine(dir_src, name_src, ext_src)));
}

int path_fits(const char* dir_src, const char* name_src, const char* ext_src) {
    if (too_long(dir_src) || too_long(name_src) || too_long(ext_src)) return 0;
    return fits(combine(dir_src, name_src, ext_src)) ? 1 : 0;
}

char* make_path_in(char* dst, const char* pattern, const char* name) {
    Pieces a = split(pattern);
    const Pieces b = split(name);
    a.name = b.name;
    a.ext = b.ext;
    return store(dst, join(a));
}

int path_in_fits(const char* pattern, const char* name) {
    if (too_long(pattern) || too_long(name)) return 0;
    Pieces a = split(pattern);
    const Pieces b = split(name);
    a.name = b.name;
    a.ext = b.ext;
    return fits(a) ? 1 : 0;
}

char* dir_slash(char* dst, const char* src) { return store(dst, dir_slashed(src)); }

const char* name_of(const char* path) { return path + pc::name_start(path); }

char* name_of(char* path) { return const_cast<char*>(name_of(static_cast<const char*>(path))); }

const char* ext_of(const char* path) { return path + pc::ext_start(path); }

char* strip_dir(char* path) {
    char* name = name_of(path);
    // The two ranges overlap, hence memmove; the extra byte carries the NUL along.
    if (name != path) std::memmove(path, name, std::strlen(name) + 1);
    return path;
}

char* strip_ext(char* path) {
    char* dot = std::strrchr(path, '.');
    if (dot) *dot = '\0';
    return path;
}

int name_cmp(const char* const* a, const char* const* b) {
    const int c = std::strcmp(*a, *b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- Strings and blocks ---------------------------------------------------------------
namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

const char* skip_blanks(const char* s) {
    const char* p = s;
    while (blank(*p)) ++p;
    return *p ? p : s;
}

char* skip_blanks(char* s) { return const_cast<char*>(skip_blanks(static_cast<const char*>(s))); }

// The tail is cut first, so a string of blanks ends with n = 0 and start stays 0. Two blanks, ab
// and one blank give n = 4, start = 2 and a length of 2.
int trim_blanks(char* s) {
    std::size_t n = std::strlen(s);
    while (n && blank(s[n - 1])) --n;
    std::size_t start = 0;
    while (start < n && blank(s[start])) ++start;
    std::memmove(s, s + start, n - start);
    s[n - start] = '\0';
    return static_cast<int>(n - start);
}

// The loop stops at s[0] without testing it, so a string of blanks gives s.
char* last_nonblank(char* s) {
    char* p = s + std::strlen(s);
    if (p == s) return s;
    --p;
    while (p > s && blank(*p)) --p;
    return p;
}

void fill_cells(std::uint16_t* dst, std::uint16_t cell, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) dst[i] = cell;
}
