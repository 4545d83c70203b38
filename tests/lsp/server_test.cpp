// The server's answers to JSON-RPC messages: the errors of bad requests,
// the lifecycle, the documents kept in step with full and incremental
// changes in either position encoding, and the diagnostics published from
// the analysis (here a stand-in that flags every line holding "Else").
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/server.h"

namespace {

using nlohmann::json;

struct Client {
    std::vector<std::string> checked_paths;
    std::map<std::string, std::string> last_open;
    lsp::Server server{[this](const std::string& path, const std::map<std::string, std::string>& open) {
        checked_paths.push_back(path);
        last_open = open;
        std::vector<lsp::Finding> found;
        const std::string& text = open.at(path);
        for (std::size_t at = 0, line = 1;; ++line) {
            const std::size_t nl = text.find('\n', at);
            if (text.substr(at, nl == std::string::npos ? std::string::npos : nl - at).find("Else") != std::string::npos)
                found.push_back({static_cast<int>(line), "Else has no matching If"});
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
        return found;
    }};

    std::vector<json> send(const json& j) { return send_text(j.dump()); }
    std::vector<json> send_text(const std::string& text) {
        std::vector<json> out;
        for (const std::string& s : server.handle(text)) out.push_back(json::parse(s));
        return out;
    }
    void initialize(const json& encodings = nullptr) {
        json caps = json::object();
        if (!encodings.is_null()) caps["general"]["positionEncodings"] = encodings;
        const auto out = send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", caps}}}});
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(out[0].contains("result")) << out[0];
        send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    }
    static json notification(const std::string& method, const json& params) {
        return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
    }
    static json open(const std::string& uri, const std::string& text) {
        return notification("textDocument/didOpen",
                            {{"textDocument", {{"uri", uri}, {"languageId", "qv"}, {"version", 1}, {"text", text}}}});
    }
    static json change(const std::string& uri, const json& changes) {
        return notification("textDocument/didChange",
                            {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", changes}});
    }
    static json range(int l1, int c1, int l2, int c2) {
        return {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
    }
    // The lines and end characters of the diagnostics published.
    static std::vector<std::pair<int, int>> diag_lines(const std::vector<json>& out) {
        std::vector<std::pair<int, int>> v;
        for (const json& m : out) {
            if (m.value("method", "") != "textDocument/publishDiagnostics") continue;
            for (const json& d : m["params"]["diagnostics"]) {
                EXPECT_EQ(d["source"], "QVflow");
                EXPECT_EQ(d["severity"], 1);
                EXPECT_EQ(d["range"]["start"]["line"], d["range"]["end"]["line"]);
                EXPECT_EQ(d["range"]["start"]["character"], 0);
                v.emplace_back(d["range"]["start"]["line"].get<int>(), d["range"]["end"]["character"].get<int>());
            }
        }
        return v;
    }
};

struct ServerTest : ::testing::Test, Client {};

int error_code(const std::vector<json>& out) {
    if (out.size() != 1 || !out[0].contains("error")) return 0;
    return out[0]["error"]["code"].get<int>();
}

TEST_F(ServerTest, BadMessagesGetTheirErrors) {
    struct Case {
        const char* text;
        int want;
        json id;
    } cases[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":1,", lsp::code::parse_error, nullptr},
        {"", lsp::code::parse_error, nullptr},
        {"[1,2]", lsp::code::invalid_request, nullptr},
        {"7", lsp::code::invalid_request, nullptr},
        {R"({"id":3,"method":"shutdown"})", lsp::code::invalid_request, 3},
        {R"({"jsonrpc":"1.0","id":3,"method":"shutdown"})", lsp::code::invalid_request, 3},
        {R"({"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"})", lsp::code::invalid_request, nullptr},
        {R"({"jsonrpc":"2.0","id":4,"method":5})", lsp::code::invalid_request, 4},
        {R"({"jsonrpc":"2.0","id":4})", lsp::code::invalid_request, 4},
        {R"({"jsonrpc":"2.0","id":"s","method":"shutdown","params":3})", lsp::code::invalid_request, "s"},
        // Before initialize: every request but initialize.
        {R"({"jsonrpc":"2.0","id":5,"method":"shutdown"})", lsp::code::server_not_initialized, 5},
        {R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":{}})", lsp::code::server_not_initialized, 6},
        {R"({"jsonrpc":"2.0","id":7,"method":"initialize"})", lsp::code::invalid_params, 7},
    };
    // Nested deeper than any message is (copying one would recurse as deep).
    const std::string deep = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":)" +
                             std::string(100000, '[') + std::string(100000, ']') + "}}";
    EXPECT_EQ(error_code(send_text(deep)), lsp::code::invalid_request);
    for (const Case& c : cases) {
        const auto out = send_text(c.text);
        EXPECT_EQ(error_code(out), c.want) << c.text;
        if (!out.empty()) {
            EXPECT_EQ(out[0]["id"], c.id) << c.text;
        }
    }
    // Notifications before initialize are dropped, without an answer.
    EXPECT_TRUE(send(open("file:///a/X.TEM", "Else\n")).empty());
    EXPECT_TRUE(checked_paths.empty());

    initialize();
    EXPECT_EQ(error_code(send({{"jsonrpc", "2.0"}, {"id", 8}, {"method", "textDocument/hover"}, {"params", json::object()}})),
              lsp::code::method_not_found);
    EXPECT_TRUE(send(notification("$/setTrace", {{"value", "off"}})).empty());
    EXPECT_EQ(error_code(send({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "initialize"}, {"params", json::object()}})),
              lsp::code::invalid_request);
    // A response from the client is taken without an answer.
    EXPECT_TRUE(send_text(R"({"jsonrpc":"2.0","id":10,"result":null})").empty());
}

TEST_F(ServerTest, LifecycleAndExitStatus) {
    EXPECT_EQ(server.exit_status(), 1);
    initialize();
    auto out = send({{"jsonrpc", "2.0"}, {"id", "s"}, {"method", "shutdown"}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["id"], "s");
    EXPECT_TRUE(out[0]["result"].is_null());
    EXPECT_EQ(error_code(send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}})), lsp::code::invalid_request);
    EXPECT_TRUE(send(open("file:///a/X.TEM", "Else\n")).empty());
    EXPECT_FALSE(server.exited());
    send(notification("exit", nullptr));
    EXPECT_TRUE(server.exited());
    EXPECT_EQ(server.exit_status(), 0);
}

TEST_F(ServerTest, PositionEncodingIsUtf8OnlyWhenOffered) {
    struct Case {
        json offered;
        const char* want;
    } cases[] = {
        {nullptr, "utf-16"},
        {json::array({"utf-16"}), "utf-16"},
        {json::array({"utf-32", "utf-8"}), "utf-8"},
        {json::array(), "utf-16"},
        {"utf-8", "utf-16"},  // not a list
    };
    for (const Case& c : cases) {
        lsp::Server s{[](const std::string&, const std::map<std::string, std::string>&) { return std::vector<lsp::Finding>{}; }};
        json caps = json::object();
        if (!c.offered.is_null()) caps["general"]["positionEncodings"] = c.offered;
        const auto out = s.handle(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", caps}}}}.dump());
        ASSERT_EQ(out.size(), 1u);
        const json r = json::parse(out[0]);
        EXPECT_EQ(r["result"]["capabilities"]["positionEncoding"], c.want) << c.offered;
        EXPECT_EQ(r["result"]["capabilities"]["textDocumentSync"]["change"], 2);
        EXPECT_EQ(r["result"]["capabilities"]["textDocumentSync"]["openClose"], true);
    }
}

// The same edits, counted in UTF-8 bytes and in UTF-16 units, after "é─"
// and an emoji (two UTF-16 units, four bytes) on the line: the buffer and
// the diagnostics' line ends agree with the client in both.
TEST_F(ServerTest, IncrementalChangesInBothEncodings) {
    struct Case {
        json offered;
        int after_marks;  // the character just after "é─😀" on line 1
        int line_end;     // line 1's length once "Else" is put in
    } cases[] = {{json::array({"utf-8"}), 9, 13}, {json::array({"utf-16"}), 4, 8}};
    for (const Case& c : cases) {
        Client t;
        t.initialize(c.offered);
        const std::string uri = "file:///home/me/my%20qv/Orders.tem";
        auto out = t.send(open(uri, "If A\r\né─😀 X\r\nEndif\r\n"));
        EXPECT_TRUE(diag_lines(out).empty());
        ASSERT_EQ(t.checked_paths, std::vector<std::string>{"/home/me/my qv/Orders.tem"});
        // " X" made "Else", then an insertion and a deletion on other lines.
        out = t.send(change(uri, json::array({{{"range", range(1, c.after_marks, 1, c.after_marks + 2)}, {"text", "Else"}},
                                              {{"range", range(0, 4, 0, 4)}, {"text", "BC"}},
                                              {{"range", range(2, 0, 2, 2)}, {"text", ""}}})));
        EXPECT_EQ(t.last_open.at("/home/me/my qv/Orders.tem"), "If ABC\r\né─😀Else\r\ndif\r\n") << c.offered;
        EXPECT_EQ(diag_lines(out), (std::vector<std::pair<int, int>>{{1, c.line_end}})) << c.offered;
        // A range past the line's end stops at it; one past the last line at the text's end.
        out = t.send(change(uri, json::array({{{"range", range(0, 99, 1, 0)}, {"text", "|"}},
                                              {{"range", range(9, 0, 9, 5)}, {"text", "!"}}})));
        EXPECT_EQ(t.last_open.at("/home/me/my qv/Orders.tem"), "If ABC|é─😀Else\r\ndif\r\n!") << c.offered;
        EXPECT_EQ(diag_lines(out), (std::vector<std::pair<int, int>>{{0, c.line_end + 7}})) << c.offered;
        // A full change that drops the line clears the diagnostics.
        out = t.send(change(uri, json::array({{{"text", "If A\nEndif\n"}}})));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]["params"]["uri"], uri);
        EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    }
}

TEST_F(ServerTest, OpenBuffersAreAllOnTheDiskAndCloseClears) {
    initialize();
    send(open("file:///w/A.TEM", "If\nEndif\n"));
    auto out = send(open("file:///w/B.TLB", "Else\n"));
    EXPECT_EQ(diag_lines(out), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(last_open.size(), 2u);
    out = send(notification("textDocument/didClose", {{"textDocument", {{"uri", "file:///w/B.TLB"}}}}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["params"]["uri"], "file:///w/B.TLB");
    EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    send(change("file:///w/A.TEM", json::array({{{"text", "Else\n"}}})));
    EXPECT_EQ(last_open.size(), 1u);
    // A change to a document not open, and one without its changes, are passed over.
    EXPECT_TRUE(send(change("file:///w/B.TLB", json::array({{{"text", "x"}}}))).empty());
    EXPECT_TRUE(send(notification("textDocument/didChange", {{"textDocument", {{"uri", "file:///w/A.TEM"}}}})).empty());
    // A document of no file: kept, never analysed, its list empty.
    checked_paths.clear();
    out = send(open("untitled:Untitled-1", "Else\n"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    EXPECT_TRUE(checked_paths.empty());
}

// A function defined twice points at its first definition, a line counted
// as the other lines are.
TEST(ServerRelated, FirstDefinitionIsRelatedInformation) {
    lsp::Server s{[](const std::string&, const std::map<std::string, std::string>&) {
        return std::vector<lsp::Finding>{{3, "Doubly-defined function:G", 1}, {2, "Else has no matching If", 0}};
    }};
    s.handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    const auto out = s.handle(Client::open("file:///w/A.TLB", "Function G ─é\nElse\nFunction G\n").dump());
    ASSERT_EQ(out.size(), 1u);
    const json diags = json::parse(out[0])["params"]["diagnostics"];
    ASSERT_EQ(diags.size(), 2u);
    const json want = json::array({{{"location", {{"uri", "file:///w/A.TLB"}, {"range", Client::range(0, 0, 0, 13)}}},
                                    {"message", "first defined here"}}});
    EXPECT_EQ(diags[0]["relatedInformation"], want);
    EXPECT_FALSE(diags[1].contains("relatedInformation"));
}

TEST(UriPath, FileUrisOnly) {
    struct Case {
        const char* uri;
        std::optional<std::string> want;
    } cases[] = {
        {"file:///home/me/qv/ORDERS.TEM", "/home/me/qv/ORDERS.TEM"},
        {"file://localhost/a/b.tlb", "/a/b.tlb"},
        {"FILE:///a/my%20lib%2Etlb", "/a/my lib.tlb"},
        {"file:///a/%C3%A9.tem", "/a/\xC3\xA9.tem"},
        {"file:///a/100%", "/a/100%"},
        {"file:///a/%00.tem", std::nullopt},
        {"file://server/share/a.tem", std::nullopt},
        {"untitled:Untitled-1", std::nullopt},
        {"file:", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lsp::uri_path(c.uri), c.want) << c.uri;
}

}  // namespace
