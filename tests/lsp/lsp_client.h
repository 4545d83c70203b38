// The tests' side of the protocol: a server on the PC layer's harness (its
// disk in memory), messages sent to it as JSON and its answers read back,
// and host folders of templates made for a test and removed after it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "pc/testing/harness.h"

namespace lsp_test {

using nlohmann::json;

// A new host folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/qv-lsp-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("no scratch folder");
        dir_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
    std::string uri(const std::string& rel) const { return "file://" + path(rel); }
    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
        std::ofstream(path(rel), std::ios::binary) << bytes;
    }
    void remove(const std::string& rel) const { std::filesystem::remove(path(rel)); }

private:
    std::string dir_;
};

// A library of one function that holds `body` (CR LF line ends).
inline std::string library(const std::string& body, const std::string& name = "F") {
    return "<<qvcode>>\r\nFunction " + name + "\r\n" + body + "Return\r\n<<endqvcode>>\r\n";
}

struct Client {
    pc::testing::Harness harness{pc::Config{}, pc::DiskSide::memory};
    lsp::Server server;

    std::vector<json> send(const json& j) { return send_text(j.dump()); }
    std::vector<json> send_text(const std::string& text) {
        std::vector<json> out;
        for (const std::string& s : server.handle(text)) out.push_back(json::parse(s));
        return out;
    }
    static json request(int id, const std::string& method, const json& params) {
        return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
    }
    static json notification(const std::string& method, const json& params) {
        return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
    }
    // initialize (with these parameters beside the capabilities) and
    // initialized: what the server sent for initialized.
    std::vector<json> initialize(json params = json::object(), const json& encodings = nullptr) {
        if (!params.contains("capabilities")) params["capabilities"] = json::object();
        if (!encodings.is_null()) params["capabilities"]["general"]["positionEncodings"] = encodings;
        const auto out = send(request(1, "initialize", params));
        EXPECT_EQ(out.size(), 1u);
        EXPECT_TRUE(!out.empty() && out[0].contains("result")) << (out.empty() ? json() : out[0]);
        return send(notification("initialized", json::object()));
    }
    static json open(const std::string& uri, const std::string& text) {
        return notification("textDocument/didOpen",
                            {{"textDocument", {{"uri", uri}, {"languageId", "qv"}, {"version", 1}, {"text", text}}}});
    }
    static json change(const std::string& uri, const json& changes) {
        return notification("textDocument/didChange",
                            {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", changes}});
    }
    static json full_change(const std::string& uri, const std::string& text) {
        return change(uri, json::array({{{"text", text}}}));
    }
    static json close(const std::string& uri) {
        return notification("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    }
    static json range(int l1, int c1, int l2, int c2) {
        return {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
    }
};

// What the messages published: each URI's last list of diagnostics.
inline std::map<std::string, json> published(const std::vector<json>& out) {
    std::map<std::string, json> m;
    for (const json& msg : out)
        if (msg.value("method", "") == "textDocument/publishDiagnostics")
            m[msg["params"]["uri"].get<std::string>()] = msg["params"]["diagnostics"];
    return m;
}

// A diagnostic as the tests look at it: its line, characters and message.
struct Seen {
    int line, from, to;
    std::string message;
    bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.line << ":" << s.from << "-" << s.to << " " << s.message;
}

inline std::vector<Seen> seen(const json& diags) {
    std::vector<Seen> v;
    for (const json& d : diags) {
        EXPECT_EQ(d["source"], "QVflow");
        EXPECT_EQ(d["range"]["start"]["line"], d["range"]["end"]["line"]);
        v.push_back({d["range"]["start"]["line"].get<int>(), d["range"]["start"]["character"].get<int>(),
                     d["range"]["end"]["character"].get<int>(), d["message"].get<std::string>()});
    }
    return v;
}

}  // namespace lsp_test
