// Directory scan, for_each_match and the file picker.
#include "converter/screen/picker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/screen/helpers.h"
#include "converter/screen/input.h"
#include "converter/screen/message.h"
#include "converter/screen/picklist.h"
#include "converter/screen/picklist_names.h"
#include "converter/screen/video.h"
#include "converter/screen/window.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

constexpr std::size_t block_step = 832;
constexpr const char* type_it_in = "<type it in>";
constexpr const char* too_long_text = " Path too long: a path holds at most 79 characters";
constexpr const char* cut_text = " more files match than memory holds; the rest are left out";

// The last name typed into the picker's prompt, kept from one pick to the next.
char typed[path_max] = {};

void copy_path(char* dst, const char* src) {
    const std::size_t n = strnlen(src, path_max - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Memory kept free beyond the list itself: the list window's saved screen
// image and a message window over it.
constexpr std::size_t picker_reserve = 2 * 25 * 81 * 2;

// The budget of a block of n bytes, as xalloc charges it.
std::size_t charge(std::size_t n) { return (n + 15) / 16 * 16 + 16; }

// Collects the names of a search that has found its first match into one
// block that grows in steps of 832 bytes, then sorts pointers to them.  A
// name is taken only while the budget also holds what comes after the
// search (the block's copy, the pointers of the scan and of the picker's
// entries, and the picker's reserve); the rest are left and `cut` set.
scan* collect(const char* pattern, pc::FindData& fd) {
    std::size_t cap = block_step, used = 0;
    char* block = static_cast<char*>(xalloc(cap));
    int count = 0;
    bool cut = false;
    do {
        const std::size_t n = std::strlen(fd.name) + 1;
        const std::size_t grow = used + n > cap ? charge(cap + block_step) : 0;
        const std::size_t after = charge(used + n) + 2 * charge(sizeof(char*) * static_cast<std::size_t>(count + 2));
        if (pc::free_memory() < grow + after + picker_reserve) {
            cut = true;
            break;
        }
        if (used + n > cap) {
            char* bigger = static_cast<char*>(xalloc(cap + block_step));
            std::memcpy(bigger, block, used);
            xfree(block);
            block = bigger;
            cap += block_step;
        }
        std::memcpy(block + used, fd.name, n);
        used += n;
        ++count;
    } while (pc::dos_find_next(fd));
    if (count == 0) {  // not even one name fits
        xfree(block);
        scan* s = xcalloc_of<scan>();
        s->cut = 1;
        copy_path(s->path, pattern);
        return s;
    }
    char* storage = static_cast<char*>(xalloc(used));
    std::memcpy(storage, block, used);
    xfree(block);

    char** names = static_cast<char**>(xalloc(sizeof(char*) * static_cast<std::size_t>(count)));
    char* p = storage;
    for (int i = 0; i < count; ++i) {
        names[i] = p;
        p += std::strlen(p) + 1;
    }
    std::sort(names, names + count, [](const char* a, const char* b) { return name_cmp(&a, &b) < 0; });

    scan* s = xcalloc_of<scan>();
    s->count = count;
    s->cut = cut ? 1 : 0;
    copy_path(s->path, pattern);
    s->names = names;
    s->storage = storage;
    return s;
}

// Opens with a stream mode; -1 handle inside a closed File on failure.
int open_handle(const char* name, const char* mode) {
    if (!name || !mode) return -1;
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r': return pc::dos_open(name, plus ? pc::read_write : pc::read_only);
    case 'w': return pc::dos_create(name);
    case 'a': {
        int h = pc::dos_open(name, plus ? pc::read_write : pc::write_only);
        if (h < 0) h = pc::dos_create(name);
        if (h >= 0) pc::dos_seek(h, 0, 2);
        return h;
    }
    default: return -1;
    }
}

void warn(const char* name, const char* text) { msg_box(name, " : ", text ? text : " Can't open file"); }

// The host file's own name of a scanned entry that is an alias (the host
// name is no DOS name): what the list shows in its bottom border for the
// entry under the bar.  An entry that is the host name in upper case says
// it all.
std::string full_name(const scan* s, int i) {
    if (i < 0 || i >= s->count || !path_in_fits(s->path, s->names[i])) return {};
    char path[path_max];
    make_path_in(path, s->path, s->names[i]);
    const std::string host = pc::host_path(path);
    const std::string own = host.substr(host.rfind('/') + 1);
    return pc::dos_name_ok(own) ? std::string() : own;
}

}  // namespace

scan* dir_scan(const char* pattern) {
    pc::FindData fd;
    if (pc::dos_find_first(pattern, pc::attr::archive, fd)) return collect(pattern, fd);
    if (pc::dos_find_first(pattern, pc::attr::directory, fd)) {
        char dir_pattern[path_max];
        make_path(dir_pattern, pattern, "*.*", "*.*");
        if (pc::dos_find_first(dir_pattern, pc::attr::archive, fd)) return collect(dir_pattern, fd);
    }
    scan* s = xcalloc_of<scan>();
    copy_path(s->path, pattern);
    return s;
}

int scan_free(scan* s) {
    if (!s) return 0;
    if (s->count) {
        xfree(s->names);
        xfree(s->storage);
    }
    xfree(s);
    return 1;
}

int for_each_match(const char* pattern, const std::function<void(const char*)>& action) {
    if (!pattern) return 0;
    if (strnlen(pattern, path_max) > path_max - 1) {
        msg_box(std::string_view(pattern, 40), "... : ", too_long_text);
        return 0;
    }
    scan* s = dir_scan(pattern);
    const int count = s->count;
    if (count == 0 && !s->cut)
        msg_box(pattern, " : no files match.");
    else
        for_each_scanned(s, action);
    scan_free(s);
    return count;
}

int for_each_scanned(const scan* s, const std::function<void(const char*)>& action) {
    // The names are joined to the directory of the pattern scanned as it
    // is written, so that DATA\* or a file named README stay where they
    // are; a directory given alone was scanned as DIR\*.*.
    char path[path_max];
    for (int i = 0; i < s->count; ++i) {
        if (!path_in_fits(s->path, s->names[i])) {
            msg_box(s->names[i], " : ", too_long_text);
            continue;
        }
        make_path_in(path, s->path, s->names[i]);
        action(path);
    }
    if (s->cut) msg_box(s->path, " : ", cut_text);
    return s->count;
}

char* sformat_list(char* dst, std::size_t size, const char* fmt, std::initializer_list<fmt_arg> args) {
    if (!dst || size == 0) return dst;
    std::string out;
    auto next = args.begin();
    auto take = [&]() -> const fmt_arg* { return next == args.end() ? nullptr : &*next++; };
    for (const char* p = fmt; p && *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (!p[1]) break;
        ++p;
        const fmt_arg* a = nullptr;
        switch (*p) {
        case 's': case 'S':
            a = take();
            if (a && a->kind == fmt_arg::str && a->s) out += a->s;
            break;
        case 'c': case 'C':
            a = take();
            out += static_cast<char>(a && a->kind == fmt_arg::num ? a->n : ' ');
            break;
        case 'i': case 'I':
            a = take();
            out += std::to_string(a && a->kind == fmt_arg::num ? static_cast<std::int16_t>(a->n) : 0);
            break;
        case 'x': case 'X': {
            a = take();
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X",
                          static_cast<unsigned>(static_cast<std::uint16_t>(a && a->kind == fmt_arg::num ? a->n : 0)));
            out += hex;
            break;
        }
        default: out += *p; break;
        }
    }
    const std::size_t n = out.size() < size ? out.size() : size - 1;
    std::memcpy(dst, out.data(), n);
    dst[n] = '\0';
    return dst;
}

pc::File open_stream(const char* name, const char* mode) { return pc::File(open_handle(name, mode)); }

pc::File open_or_warn(const char* name, const char* mode, const char* text) {
    pc::File f = open_stream(name, mode);
    if (!f.ok()) warn(name, text);
    return f;
}

int ask_name(const char* prompt, char* buf, int width) {
    std::size_t n = std::strlen(buf);
    const std::size_t pad = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    if (n > pad) n = pad;
    std::memset(buf + n, ' ', pad - n);
    buf[pad] = '\0';
    vid_attr = att_normal;
    if (!ask_line(2, prompt, buf, width)) {
        buf[0] = '\0';
        return 0;
    }
    return trim_blanks(buf) > 0 ? 1 : 0;
}

pc::File pick_worker(char* result, const char* path, const char* /*title*/, const char* mode, int row,
                     int col) {
    char here[path_max];
    copy_path(here, path);
    for (;;) {
        scan* s = dir_scan(here);
        const int count = s->count;
        auto** entries = static_cast<const char**>(xalloc(sizeof(char*) * static_cast<std::size_t>(count + 1)));
        for (int i = 0; i < count; ++i) entries[i] = s->names[i];
        entries[count] = type_it_in;

        const int width = (count + 1 > 25 - row && 81 - col >= 32) ? 32 : 16;
        plist list;
        plist_init(list, s->path, entries, count + 1, 14, width, row, col, 0);
        if (s->cut) list.foot = width >= 32 ? "list cut: memory full" : "memory full";
        plist_full_names([s](int i) { return full_name(s, i); });
        const int k = pick_list(list);
        plist_full_names(nullptr);

        if (k < 0) {
            xfree(entries);
            scan_free(s);
            return pc::File();
        }
        if (k < count) {
            // Names from the list are 8.3 and the scanned pattern was checked
            // when it was built, so the path always fits.
            make_path_in(result, s->path, s->names[k]);
            xfree(entries);
            scan_free(s);
            return open_or_warn(result, mode);
        }
        xfree(entries);
        scan_free(s);

        char prompt[160];
        sformat(prompt, sizeof prompt, "Enter file name, or new directory for %s:", name_of(here));
        bool new_place = false;
        while (!new_place) {
            if (!ask_name(prompt, typed, 76)) return pc::File();
            pc::FindData fd;
            if (pc::dos_find_first(typed, pc::attr::directory, fd)) {
                // A directory (C:\DATA) lists itself with the old pattern; the
                // name of an existing file lists the directory it lies in.
                const bool is_dir = pc::dos_is_dir(typed);
                const bool ok = is_dir ? path_fits(typed, here, here) != 0 : path_in_fits(typed, here) != 0;
                if (!ok) {
                    warn(typed, too_long_text);
                    continue;
                }
                if (is_dir)
                    make_path(here, typed, here, here);
                else
                    make_path_in(here, typed, here);
                new_place = true;
                continue;
            }
            if (!std::strchr(typed, '.')) {
                const char* ext = ext_of(here);
                if (std::strlen(typed) + std::strlen(ext) > path_max - 1) {
                    warn(typed, too_long_text);
                    continue;
                }
                std::strcat(typed, ext);
            }
            pc::File f = open_or_warn(typed, mode);
            if (f.ok()) {
                copy_path(result, typed);
                return f;
            }
        }
    }
}

pc::File pick_file(char* result, const char* dir, const char* pattern, const char* title, const char* mode,
                   int row, int col) {
    char path[path_max];
    if (!path_fits(dir, pattern, pattern)) {
        warn(pattern, too_long_text);
        return pc::File();
    }
    make_path(path, dir, pattern, pattern);
    return pick_worker(result, path, title, mode, row, col);
}

void reset_picker() { typed[0] = '\0'; }
