#include "viewer/open_design.h"

#include "design/base/helpers.h"
#include "design/current_reader.h"
#include "design/dictionary_reader.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "design/stream.h"
#include "pc/dos.h"
#include "pc/dos_path_pieces.h"
#include "pc/host_files.h"

namespace viewer {

std::string dic_path_of(const std::string& path) { return pc::with_ext(path, ".DIC"); }

namespace {

// Quiet loaders for the time of one read.
class QuietReports {
public:
    QuietReports() : saved_(design::report_mode()) { design::set_report_mode({.unattended = true, .console = false}); }
    ~QuietReports() { design::set_report_mode(saved_); }
    QuietReports(const QuietReports&) = delete;
    QuietReports& operator=(const QuietReports&) = delete;

private:
    design::ReportMode saved_;
};

void read_dictionary(const char* path, Opened& out) {
    const std::string dic = dic_path_of(path);
    design::Stream s;
    if (!s.open_read(dic.c_str())) {
        // None beside it, or one that is there but cannot be opened (a
        // FIFO or a device in its place, a file without read permission):
        // the latter is named, so that the design shown without its
        // dictionary is not taken for one that has none.
        const int error = pc::dos_error();
        if (error == 2 || error == 3) return;
        out.dic_file = dic;
        out.dic_problem = !pc::refusal().empty() ? pc::refusal() : "it cannot be opened";
        return;
    }
    out.dic_file = dic;
    auto d = std::make_unique<design::dict>();
    std::string why;
    if (design::read_dict(*d, s, &why) != 1) {
        out.dic_problem = why;
        return;
    }
    d->name = std::string(pc::without_ext(pc::name_part(dic)));
    out.dic = std::move(d);
}

// Reads the design of the version word `first` from `s` into `ws`; out.ok
// says whether it was read, `why` why not.
void load(design::Workspace& ws, design::Stream& s, const char* path, std::uint16_t first, Opened& out,
          std::string& why) {
    int t = design::ftype_of(first);
    if (first == design::current_version) {
        out.layout = "current layout (777Ch)";
        out.ok = design::read_current(ws, s, &why) == 1;
        if (out.ok) read_dictionary(path, out);
    } else if (t == 5) {
        out.layout = "layout 5 (777Bh)";
        why = "layout 5 is not described well enough to be read";
    } else {
        out.layout = t >= 0 ? "layout " + std::to_string(t) : "first-generation layout";
        out.legacy = true;
        out.ok = design::load_design(ws, s, path, &why) == 1;
        if (!out.ok && why.empty())
            why = "it looks trashed: its records are not where its record count says";
        // The loader stops taking boxes when less than 32 KiB are free and
        // keeps what it has (the converter says so in its message window,
        // which is silent here); a design shown without its last boxes
        // would look whole, so it is refused like one the current-layout
        // reader has no memory for.  The load stopped so when memory is
        // that low and the file goes on after what was read (a first-
        // generation design that ends with little memory left is whole).
        if (out.ok && std::uint32_t(pc::dos_largest_block()) * 16u < design::box_memory_floor &&
            design::rd_byte(s) >= 0) {
            why = "it needs more memory than the PC has (its boxes stop after box " + std::to_string(ws.boxes.size()) +
                  ")";
            design::reset_workspace(ws);
            out.ok = false;
        }
    }
}

}  // namespace

Opened open_design(design::Workspace& ws, const char* path) {
    Opened out;
    design::reset_workspace(ws);
    design::Stream s;
    if (!s.open_read(path)) {
        out.reason = "the file cannot be opened";
        if (!pc::refusal().empty()) out.reason += " (" + pc::refusal() + ")";
        return out;
    }
    int lo = design::rd_byte(s);
    int hi = design::rd_byte(s);
    if (hi < 0) {
        out.reason = lo < 0 ? "the file is empty" : "the file is too short to be a design";
        return out;
    }
    auto first = static_cast<std::uint16_t>(lo | hi << 8);
    // Both readers start at the version word.
    if (!s.open_read(path)) {
        out.reason = "the file cannot be opened";
        return out;
    }
    QuietReports quiet;
    // A design that needs more memory than the PC has is refused, and the
    // blocks its load took go back with the workspace.
    OverbookedThrows refuse_when_overbooked;
    std::string why;
    try {
        load(ws, s, path, first, out, why);
    } catch (const Overbooked&) {
        design::reset_workspace(ws);
        out.ok = false;
        why = "it needs more memory than the PC has";
    }
    if (!out.ok) out.reason = why.empty() ? "it cannot be read" : why;
    return out;
}

}  // namespace viewer
