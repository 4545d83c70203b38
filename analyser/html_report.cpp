#include "analyser/html_report.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <unordered_map>

#include "analyser/analysis/names.h"
#include "analyser/layout/svg_layout.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "analyser/shown_names.h"
#include "pc/cp437.h"
#include "pc/html.h"

namespace qv {

// The time the parent waits for the child's whole output, in milliseconds; the note in graph_svg
// gives it in whole seconds, so 5000 reads as 5.
int layout_ms = 5000;

using pc::html_escape;

namespace {

std::string line_id(std::size_t file, int line) {
    return "f" + std::to_string(file + 1) + "-L" + std::to_string(line);
}

// The start of a link to the node's anchor, marked when the node is
// defined nowhere.
std::string link_start(const CallGraph& g, int node) {
    // The string returned leaves the element open: the caller adds the text and the closing tag.
    const bool undefined = g.nodes[static_cast<std::size_t>(node)].file < 0;
    return (undefined ? "<a class=\"call undefined\" href=\"#" : "<a class=\"call\" href=\"#") +
           node_anchor(node) + "\">";
}

std::string node_link(const CallGraph& g, int node) {
    // The label is UTF-8, so put_text would convert it a second time and spoil letters outside
    // ASCII.
    return link_start(g, node) + html_escape(g.nodes[static_cast<std::size_t>(node)].label) + "</a>";
}

std::string link_list(const CallGraph& g, const std::vector<int>& nodes) {
    if (nodes.empty()) return "<span class=\"none\">nothing</span>";
    std::string s;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (i) s += ", ";
        s += node_link(g, nodes[i]);
    }
    return s;
}

// The line's text with every name that the analysis found called on it
// linked to its definition.  Names are the runs between the scanner's
// separators, compared without regard to case.
void put_linked_text(std::string& out, std::string_view text,
                     const std::unordered_map<std::string, int>& calls, const CallGraph& g) {
    if (calls.empty()) {
        pc::append_cp437_html(out, text);
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && tok_seps.find(text[j]) == std::string_view::npos) ++j;
        if (j == i) {
            pc::append_cp437_html(out, text.substr(i, 1));
            ++i;
            continue;
        }
        std::string_view word = text.substr(i, j - i);
        auto it = calls.find(upper(word));
        if (it != calls.end()) {
            out += link_start(g, it->second);
            pc::append_cp437_html(out, word);
            out += "</a>";
        } else {
            pc::append_cp437_html(out, word);
        }
        i = j;
    }
}

constexpr std::string_view style = R"(
body { font-family: sans-serif; margin: 1em 2em; color: #222; background: #fff; }
pre.listing { font-family: monospace; line-height: 1.25; background: #fafafa; border: 1px solid #ddd; padding: .5em; overflow-x: auto; }
pre.listing .ln { color: #888; text-decoration: none; }
pre.listing .flagged { background: #fde2e1; }
pre.listing .msg { display: inline-block; margin-left: 2em; color: #fff; background: #b00020; padding: 0 .4em; }
pre.listing .callers { color: #555; font-style: italic; }
pre.listing .def { font-weight: bold; }
a.call { color: #0645ad; }
a.call.undefined { color: #b00020; text-decoration: underline dashed; }
table { border-collapse: collapse; margin: .5em 0; }
td, th { border: 1px solid #ccc; padding: .2em .5em; text-align: left; vertical-align: top; }
.none { color: #888; }
.note { background: #fff6d5; border: 1px solid #e0c060; padding: .5em; }
section.graph .view { max-width: 100%; max-height: 90vh; overflow: auto; border: 1px solid #ddd; }
section.graph .view svg { display: block; }
)";

}  // namespace

namespace {

// The layout module's file: QV_LAYOUT_MODULE is its path from the folder
// of the program (the same in the build tree and in an installation).
std::string layout_module_path() {
    std::string exe(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    // readlink adds no closing zero, so its result is the only length there is. A result that
    // fills the buffer may have been cut short and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return {};
    exe.resize(static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    // The slash is kept: a program at /opt/qv/bin/qvflow gives /opt/qv/bin/ followed by the
    // module's relative path.
    return exe.substr(0, slash + 1) + QV_LAYOUT_MODULE;
}

// The layout module's layout and SVG rendering of a DOT text; empty on
// failure (also when the module cannot be loaded).  The module is loaded
// here, in the child that lays the graph out, so that the program itself
// never carries the layout libraries.
std::string render_svg(const std::string& dot) {
    const std::string path = layout_module_path();
    // RTLD_NOW makes a missing library symbol fail here, where it gives an empty result, and not
    // in the middle of a layout. RTLD_LOCAL keeps the module's symbols from serving other modules.
    void* module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return {};
    using Layout = int (*)(const char*, char**, std::size_t*);
    using Free = void (*)(char*);
    // The compiler cannot check these casts: the two types must agree with the functions that the
    // module exports.
    auto layout = reinterpret_cast<Layout>(::dlsym(module, qv_layout_svg_name));
    auto release = reinterpret_cast<Free>(::dlsym(module, qv_layout_free_name));
    std::string svg;
    // Both functions are required, since the buffer belongs to the module and must be given back
    // through it.
    if (layout && release) {
        char* data = nullptr;
        std::size_t len = 0;
        if (layout(dot.c_str(), &data, &len) == 0 && data) svg.assign(data, len);
        // Runs after a failed layout too, so the module's function has to accept a null pointer.
        // The text was copied into svg before this.
        release(data);
    }
    return svg;
}

// The layout runs in a child process of this program (the layout module
// loaded there, no other program started), so that one that takes too long
// can be stopped: the child sends the SVG back through a pipe.
std::string render_with_deadline(const std::string& dot, bool* late) {
    *late = false;
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    // The child must not return into the program. It leaves by _exit, so that exit handlers such
    // as the flush_err registered by qvflow_main are not run a second time in the copy.
    if (pid == 0) {
        // The child never touches the terminal: a crash or a signal ends
        // it plainly, without the program's own handlers.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(sig, SIG_DFL);
        ::close(fds[0]);
        std::string svg = render_svg(dot);
        std::size_t done = 0;
        while (done < svg.size()) {
            // A pipe takes only a limited amount at once, so a large SVG goes out in several
            // writes while the parent reads. If one fails, the exit status becomes 1 and the
            // parent drops what it has received.
            ssize_t n = ::write(fds[1], svg.data() + done, svg.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(done == svg.size() && !svg.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string svg;
    // The deadline is fixed once and every wait gets only what is left: after 3200 of 5000 ms,
    // poll may wait 1800. The steady clock is not moved by changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(layout_ms);
    char buf[65536];
    // The parent has closed its own writing end just before; with it open, read would never report
    // the end of the data after the child is gone.
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fds[0], POLLIN, 0};
        // With no time left, r becomes 0 without a poll, which the code below treats like a wait
        // that ran out.
        int r = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        // A signal only interrupts the wait; the next round works out the remaining time afresh,
        // so interruptions do not extend the deadline.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            *late = r == 0;
            ::kill(pid, SIGKILL);
            // Part of a drawing is of no use, and the empty string is what tells the caller of the
            // failure.
            svg.clear();
            break;
        }
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means that the child has closed its end, normally because it has finished.
        if (n <= 0) break;
        svg.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // The child is waited for on every path, also after the kill, so that no dead process is left
    // behind. Its status decides whether the text is complete: a signal or a status other than 0
    // empties it.
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) svg.clear();
    return svg;
}

}  // namespace

std::string graph_svg(const Analysis& a, const CallGraph& g, bool with_dot, std::string* note) {
    // A run with --dot has the graph in its DOT file; a run without is
    // told how to get it.
    const std::string whole = !with_dot ? "; a run with --dot=FILE writes it whole in the DOT language."
                                                       : "; the --dot output holds it whole.";
    if (g.nodes.size() > max_layout_nodes || g.edges.size() > max_layout_edges) {
        *note = "The call graph has " + std::to_string(g.nodes.size()) + " nodes and " +
                std::to_string(g.edges.size()) + " edges, more than can be laid out quickly (" +
                std::to_string(max_layout_nodes) + " nodes or " + std::to_string(max_layout_edges) +
                " edges)" + whole;
        return {};
    }
    std::string dot = dot_text(a, g, true);
    // Beyond a hundred nodes fewer rounds of crossing reduction and
    // placement: a little less tidy, many times faster.
    if (g.nodes.size() > 100) dot.insert(dot.find('{') + 1, "\n  graph [mclimit=0.1, nslimit=2, nslimit1=2];");
    bool late = false;
    std::string svg = render_with_deadline(dot, &late);
    // Inline in the page: the XML declaration and document type go.
    std::size_t at = svg.find("<svg");
    if (at == std::string::npos) {
        if (late)
            *note = "The call graph of " + std::to_string(g.nodes.size()) + " nodes and " +
                    std::to_string(g.edges.size()) + " edges could not be laid out within " +
                    std::to_string(layout_ms / 1000) + " seconds" + whole;
        else
            *note = "The call graph could not be laid out" + whole;
        return {};
    }
    return svg.substr(at);
}

void html_report(const Analysis& a, const CallGraph& g, bool with_dot,
                 const std::function<void(std::string_view)>& emit) {
    const std::vector<std::vector<int>> called_by = edge_lists(g, true);
    const std::vector<std::vector<int>> calls = edge_lists(g, false);

    std::string h = pc::html_head("QVflow report", style);
    h += "<h1>QVflow report</h1>\n";

    // Contents and the messages of the run.
    h += "<nav><h2>Files</h2><ul>\n";
    for (std::size_t f = 0; f < a.files.size(); ++f)
        h += "<li><a href=\"#file-" + std::to_string(f + 1) + "\">" + html_escape(shown_file_path(a.files[f])) + "</a></li>\n";
    h += "<li><a href=\"#xref\">Cross-reference</a></li>\n<li><a href=\"#graph\">Call graph</a></li>\n";
    h += "</ul></nav>\n<section class=\"messages\"><h2>Messages</h2>\n";
    if (a.messages.empty()) {
        h += "<p class=\"none\">No messages.</p>\n";
    } else {
        h += "<ul>\n";
        for (const Diag& d : a.messages) {
            auto f = static_cast<std::size_t>(d.file);
            h += "<li><a href=\"#" + line_id(f, d.line) + "\">" + html_escape(shown_file_name(a.files[f])) + ":" +
                 std::to_string(d.line) + "</a> " + pc::cp437_html(d.text) + "</li>\n";
        }
        h += "</ul>\n";
    }
    h += "</section>\n";

    // Where each node is defined: (file, line) -> node.
    std::map<std::pair<int, int>, int> def_at;
    for (std::size_t i = 0; i < g.nodes.size(); ++i)
        if (g.nodes[i].file >= 0 && !g.nodes[i].tem_own)
            def_at[{g.nodes[i].file, g.nodes[i].line}] = static_cast<int>(i);

    for (std::size_t f = 0; f < a.files.size(); ++f) {
        const auto fi = static_cast<int>(f);
        h += "<section class=\"file\" id=\"file-" + std::to_string(f + 1) + "\">\n<h2>" +
             html_escape(shown_file_path(a.files[f])) + "</h2>\n";
        // A template's own code is the node of its first line.
        for (std::size_t i = 0; i < g.nodes.size(); ++i)
            if (g.nodes[i].tem_own && g.nodes[i].file == fi)
                h += "<p class=\"template\" id=\"" + node_anchor(static_cast<int>(i)) +
                     "\">Template code, loaded by: " + link_list(g, called_by[i]) + "</p>\n";
        static const FileKept none;
        const FileKept& kept = f < a.kept.size() ? a.kept[f] : none;
        std::map<int, std::vector<const Diag*>> msgs;
        for (const Diag& d : a.messages)
            if (d.file == fi) msgs[d.line].push_back(&d);
        std::map<int, std::unordered_map<std::string, int>> line_calls;
        for (const LineRef& r : kept.refs) {
            int node = g.node_of(r.name);
            if (node < 0) continue;
            std::string key = upper(a.name(r.name));
            if (r.kind == kind_tem_load) key = upper(cut_ext(base_name(a.name(r.name))));
            line_calls[r.line].emplace(key, node);
        }
        h += "<pre class=\"listing\">";
        static const std::unordered_map<std::string, int> no_calls;
        for (std::size_t l = 0; l < kept.lines.size(); ++l) {
            const int n = static_cast<int>(l) + 1;
            const KeptLine& kl = kept.lines[l];
            auto m = msgs.find(n);
            auto d = def_at.find({fi, n});
            std::string id = line_id(f, n);
            h += "<span id=\"" + id + "\"";
            if (m != msgs.end()) h += " class=\"flagged\"";
            h += "><a class=\"ln\" href=\"#" + id + "\">";
            std::string num = std::to_string(n);
            if (num.size() < 5) h.append(5 - num.size(), ' ');
            h += num + "</a> ";
            pc::append_cp437_html(h, kl.margin);
            auto c = line_calls.find(n);
            if (d != def_at.end()) h += "<span class=\"def\" id=\"" + node_anchor(d->second) + "\">";
            put_linked_text(h, kl.text, c == line_calls.end() ? no_calls : c->second, g);
            if (d != def_at.end()) h += "</span>";
            if (m != msgs.end())
                for (const Diag* dg : m->second) h += "<span class=\"msg\">" + pc::cp437_html(dg->text) + "</span>";
            h += "</span>\n";
            if (d != def_at.end())
                h += "<span class=\"callers\">      called by: " +
                     link_list(g, called_by[static_cast<std::size_t>(d->second)]) + "</span>\n";
            if (h.size() >= 1 << 16) {
                emit(h);
                h.clear();
            }
        }
        h += "</pre>\n";
        // The variables lists of the file's sections.
        bool any = false;
        for (const VarSection& s : a.variables) {
            if (s.file != fi) continue;
            if (!any) h += "<h3>Variables</h3>\n<table class=\"vars\">\n<tr><th>Section</th><th>Declared private</th><th>Not declared</th></tr>\n";
            any = true;
            auto names = [](const std::vector<std::string>& v) {
                if (v.empty()) return std::string("<span class=\"none\">none</span>");
                std::string r;
                for (std::size_t i = 0; i < v.size(); ++i) r += (i ? ", " : "") + pc::cp437_html(v[i]);
                return r;
            };
            // A section outside any function is the file's own: its host name.
            const std::string owner = s.owner == a.files[f] ? html_escape(shown_file_name(a.files[f])) : pc::cp437_html(base_name(s.owner));
            h += "<tr><td><a href=\"#" + line_id(f, s.line) + "\">" + owner +
                 "</a></td><td>" + names(s.priv) + "</td><td>" + names(s.undecl) + "</td></tr>\n";
        }
        if (any) h += "</table>\n";
        h += "</section>\n";
    }

    // The cross-reference: every node with its callers and callees.
    h += "<section class=\"xref\" id=\"xref\"><h2>Cross-reference</h2>\n<table>\n";
    h += "<tr><th>Function</th><th>Defined in</th><th>Called by</th><th>Calls and loads</th></tr>\n";
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const GraphNode& n = g.nodes[i];
        h += "<tr><td>";
        if (n.file < 0)
            h += "<span id=\"" + node_anchor(static_cast<int>(i)) + "\">" + html_escape(n.label) + "</span>";
        else
            h += node_link(g, static_cast<int>(i));
        h += "</td><td>";
        if (n.file < 0) {
            h += "<span class=\"none\">undefined</span>";
        } else {
            auto f = static_cast<std::size_t>(n.file);
            h += "<a href=\"#" + line_id(f, n.line) + "\">" + html_escape(shown_file_name(a.files[f])) + ":" +
                 std::to_string(n.line) + "</a>";
        }
        h += "</td><td>" + link_list(g, called_by[i]) + "</td><td>" + link_list(g, calls[i]) + "</td></tr>\n";
    }
    h += "</table>\n</section>\n";

    h += "<section class=\"graph\" id=\"graph\"><h2>Call graph</h2>\n";
    std::string note;
    std::string svg = graph_svg(a, g, with_dot, &note);
    if (svg.empty())
        h += "<p class=\"note\">" + html_escape(note) + "</p>\n";
    else
        // The graph keeps its own size, so that a large one stays readable:
        // beyond the page's width or the window's height it scrolls in a
        // view of its own, while the rest of the page stays as wide as the
        // window.
        h += "<div class=\"view\">\n" + svg + "</div>\n";
    h += "</section>\n</body>\n</html>\n";
    emit(h);
}

}  // namespace qv
