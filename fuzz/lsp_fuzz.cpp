// Fuzzes the language server: the input is the byte stream an editor
// writes to the server's standard input, read through the server's frame
// reader in reads of changing sizes and handled as the program handles it
// (every whole message already read is queued before the next is
// answered, so that a cancellation meets its request in the queue; now
// and then the rest of the input is "not there yet").  Every message goes
// into a server with QVflow's real analysis.  Each message the server
// sends must be a JSON-RPC 2.0 message.
//
// The server reads the host's files of its workspace folders and of its
// template and library directories.  So that no input makes it read the
// machine's own folders, every file:// URI and every path setting of a
// message is moved into a scratch folder of the run (as if that were the
// root; a relative path setting from there too), which holds a small
// workspace: /ws with a template, a library and a folder below, /tem and
// /lib.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/check.h"
#include "lsp/framing.h"
#include "lsp/server.h"
#include "lsp/uri.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string scratch;  // the run's root for every host path

void put(const std::string& rel, std::string_view bytes) {
    const fs::path p = fs::path(scratch) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void make_scratch() {
    char name[] = "/tmp/qv-lsp-fuzz.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    scratch = name;
    put("ws/MAIN.TEM", "<<qvcode>>\r\nLOAD_LIB LIB\r\nPrivate X\r\nX = DOUBLE(2)\r\n<<endqvcode>>\r\nText {X}\r\n");
    put("ws/LIB.TLB", "<<qvcode>>\r\nFunction DOUBLE\r\nParameters N\r\nReturn N * 2\r\n<<endqvcode>>\r\n");
    put("ws/sub/other.tem", "<<qvcode>>\r\nIf DOUBLE(1) = 2\r\nElse\r\nEndif\r\n<<endqvcode>>\r\n");
    put("tem/SHARED.TEM", "<<qvcode>>\r\nFor I = 1 To 3\r\nNext\r\n<<endqvcode>>\r\n");
    put("lib/EXTRA.TLB", "<<qvcode>>\r\nFunction TWICE\r\nReturn DOUBLE(1)\r\n<<endqvcode>>\r\n");
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    });
}

bool starts_with_file(std::string_view s) {
    constexpr std::string_view scheme = "file:";
    if (s.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if ((s[i] | 0x20) != scheme[i]) return false;
    return true;
}

std::string uri_of(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A host path under the scratch root: an absolute one as if the root were
// "/", a relative one (which the server would take from its current
// directory, the fuzzer's) from the root, without its ".." steps.
std::string confined(const std::string& path) {
    if (path.empty()) return path;  // the setting's default
    const fs::path p(path);
    fs::path rel;
    for (const fs::path& step : p.relative_path())
        if (step != "..") rel /= step;
    return (fs::path(scratch) / rel).lexically_normal().string();
}

// Moves every host path of the message into the scratch root: a file://
// URI anywhere, and the values of the keys that hold plain paths.
void confine(json& j, bool path_key, bool& changed) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        std::string now = s;
        if (starts_with_file(s)) {
            if (const auto p = lsp::uri_path(s)) now = uri_of(confined(*p));
        } else if (path_key) {
            now = confined(s);
        }
        if (now != s) {
            j = now;
            changed = true;
        }
    } else if (j.is_object()) {
        for (auto& [key, value] : j.items())
            confine(value, key == "rootPath" || key == "templateDirectory" || key == "libraryDirectory", changed);
    } else if (j.is_array()) {
        for (json& e : j) confine(e, false, changed);
    }
}

// The message as the server is given it: confined when it parses (and
// when it holds a path), else as it came.
std::string confined_body(const std::string& body) {
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded()) return body;
    bool changed = false;
    confine(j, false, changed);
    return changed ? j.dump(-1, ' ', false, json::error_handler_t::replace) : body;
}

void check_answer(const std::string& out) {
    const json j = json::parse(out, nullptr, false);
    if (!j.is_object() || !j.contains("jsonrpc") || j["jsonrpc"] != "2.0") std::abort();
    (void)lsp::frame(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_scratch();
    lsp::start_pc_layer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    unsigned reads = 0;
    // Reads of 1 to 200 bytes, in a fixed pattern.
    const auto next_size = [&] { return std::size_t{1} + (reads++ * 37u + size) % 200u; };
    lsp::FrameReader reader([&](char* buf, std::size_t n) -> std::size_t {
        const std::size_t k = std::min({n, next_size(), in.size() - at});
        in.copy(buf, k, at);
        at += k;
        return k;
    });
    lsp::Server server;
    // As the program writes them: each message as it is made.
    server.set_sink(check_answer);
    std::string body;
    // Whether a frame read lets the run go on.
    const auto take = [&](lsp::Frame f) {
        if (f == lsp::Frame::message) {
            server.enqueue(confined_body(body));
            return true;
        }
        if (f == lsp::Frame::no_length) {
            check_answer(lsp::Server::error_reply(lsp::code::parse_error, "no Content-Length"));
            return true;
        }
        return false;
    };
    bool going = true;
    while (going || server.queued()) {
        if (!server.queued() && going) going = take(reader.next(body));
        // What is read already, and now and then more that is waiting.
        while (going) {
            if (const auto f = reader.next_buffered(body)) {
                going = take(*f);
                continue;
            }
            if (at == in.size() || reads % 3 == 0) break;
            const std::size_t k = std::min(next_size(), in.size() - at);
            reader.feed(in.substr(at, k));
            at += k;
        }
        if (!server.queued()) continue;
        for (const std::string& out : server.handle_next()) check_answer(out);
        if (server.exited()) break;
    }
    return 0;
}
