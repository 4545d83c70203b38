// The server's answers to JSON-RPC messages: the errors of bad requests,
// the lifecycle, cancellation, the documents kept in step with full and
// incremental changes in either position encoding, and the diagnostics of
// QVflow's analysis published for the workspace's files as they change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "lsp_client.h"

namespace {

using lsp_test::Client;
using lsp_test::library;
using lsp_test::published;
using lsp_test::Seen;
using lsp_test::seen;
using lsp_test::TempDir;
using nlohmann::json;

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
    EXPECT_TRUE(send(open("file:///a/X.TLB", library("Else\r\n"))).empty());
    EXPECT_EQ(server.workspace().size(), 0u);

    initialize();
    EXPECT_EQ(error_code(send(request(8, "qv/unknown", json::object()))), lsp::code::method_not_found);
    // A feature's request with parameters that are not its own.
    EXPECT_EQ(error_code(send(request(9, "textDocument/hover", json::object()))), lsp::code::invalid_params);
    EXPECT_TRUE(send(notification("$/setTrace", {{"value", "off"}})).empty());
    EXPECT_EQ(error_code(send(request(10, "initialize", json::object()))), lsp::code::invalid_request);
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
    EXPECT_TRUE(send(open("file:///a/X.TLB", library("Else\r\n"))).empty());
    EXPECT_FALSE(server.exited());
    send(notification("exit", nullptr));
    EXPECT_TRUE(server.exited());
    EXPECT_EQ(server.exit_status(), 0);
}

TEST(ServerCapabilities, EncodingSyncAndFeatures) {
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
        Client t;
        json params = {{"capabilities", json::object()}};
        if (!c.offered.is_null()) params["capabilities"]["general"]["positionEncodings"] = c.offered;
        const auto out = t.send(Client::request(1, "initialize", params));
        ASSERT_EQ(out.size(), 1u);
        const json& caps = out[0]["result"]["capabilities"];
        EXPECT_EQ(caps["positionEncoding"], c.want) << c.offered;
        EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
        EXPECT_EQ(caps["textDocumentSync"]["openClose"], true);
        EXPECT_EQ(caps["textDocumentSync"]["save"]["includeText"], true);
        EXPECT_EQ(caps["definitionProvider"], true);  // the features' own
    }
}

// The same edits, counted in UTF-8 bytes and in UTF-16 units, after "é─"
// and an emoji (two UTF-16 units, four bytes) on the line: the buffer, and
// the range of the diagnostic on a token after them, agree with the
// client in both.
TEST(ServerEdits, IncrementalChangesInBothEncodings) {
    struct Case {
        json offered;
        int after_marks;  // the character just after "é─😀" on line 2
        int items;        // where ITEMS begins once the load is put in
    } cases[] = {{json::array({"utf-8"}), 14, 28}, {json::array({"utf-16"}), 9, 23}};
    for (const Case& c : cases) {
        Client t;
        t.initialize(json::object(), c.offered);
        const std::string uri = "file:///home/me/my%20qv/Orders.tlb";
        auto out = t.send(Client::open(uri, library("x = \"é─😀\" + Y\r\nEndif\r\n")));
        EXPECT_EQ(seen(published(out)[uri]), (std::vector<Seen>{{3, 0, 5, "Endif has no matching If"}})) << c.offered;
        // Y made a LOAD_TEM of a template that is nowhere, then an insertion
        // and a deletion on other lines.
        out = t.send(Client::change(uri, json::array({{{"range", Client::range(2, c.after_marks + 4, 2, c.after_marks + 5)},
                                                       {"text", "LOAD_TEM(\"ITEMS\")"}},
                                                      {{"range", Client::range(1, 10, 1, 10)}, {"text", "X"}},
                                                      {{"range", Client::range(3, 0, 4, 0)}, {"text", ""}}})));
        const std::string want = library("x = \"é─😀\" + LOAD_TEM(\"ITEMS\")\r\n", "FX");
        EXPECT_EQ(t.server.workspace().source("/home/me/my qv/Orders.tlb")->text, want) << c.offered;
        EXPECT_EQ(seen(published(out)[uri]), (std::vector<Seen>{{2, c.items, c.items + 5, "Template not found: \"ITEMS\""}}))
            << c.offered;
        // A range past the line's end stops at it; one past the last line at the text's end.
        out = t.send(Client::change(uri, json::array({{{"range", Client::range(1, 99, 2, 0)}, {"text", "|"}},
                                                      {{"range", Client::range(99, 0, 99, 5)}, {"text", "!"}}})));
        EXPECT_EQ(t.server.workspace().source("/home/me/my qv/Orders.tlb")->text,
                  "<<qvcode>>\r\nFunction FX|x = \"é─😀\" + LOAD_TEM(\"ITEMS\")\r\nReturn\r\n<<endqvcode>>\r\n!")
            << c.offered;
        // A full change that mends it clears the diagnostics.
        out = t.send(Client::full_change(uri, library("")));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]["params"]["uri"], uri);
        EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    }
}

// The analysis reads a line longer than 255 characters as several: the
// diagnostics after it, and on its later parts, are where the editor has
// them.
TEST(ServerEdits, LinesLongerThanTheAnalysisReads) {
    Client t;
    t.initialize(json::object(), json::array({"utf-8"}));
    const std::string uri = "file:///w/LONG.TLB";
    const std::string long_line = "x = \"" + std::string(600, 'a') + "\"\r\n";  // three parts
    auto out = t.send(Client::open(uri, library(long_line + std::string(260, ' ') + "Else\r\nElse\r\n")));
    EXPECT_EQ(seen(published(out)[uri]),
              (std::vector<Seen>{{3, 260, 264, "Else has no matching If"}, {4, 0, 4, "Else has no matching If"}}));
    out = t.send(Client::full_change(uri, library("Return\r\n" + std::string(300, ' ') + "Function F\r\n")));
    const json diags = published(out)[uri];
    EXPECT_EQ(seen(diags), (std::vector<Seen>{{3, 309, 310, "Doubly-defined function:F"}}));
    EXPECT_EQ(diags.at(0).value("relatedInformation", json()).size(), 1u);
}

// Severities, the token's range, and a function defined twice pointing at
// its first definition, in the file or in another source.
TEST_F(ServerTest, DiagnosticsOfOneFileAndAcrossFiles) {
    initialize();
    const std::string a = "file:///w/A.TLB", b = "file:///w/B.TLB";
    auto out = send(open(b, library("Return\r\nx = 1\r\nFunction G\r\nReturn\r\nFunction g\r\n", "G")));
    const json diags = published(out)[b];
    EXPECT_EQ(seen(diags), (std::vector<Seen>{{3, 0, 5, "Unreachable code"},
                                              {4, 9, 10, "Doubly-defined function:G"},
                                              {6, 9, 10, "Doubly-defined function:g"}}));
    ASSERT_EQ(diags.size(), 3u);
    EXPECT_EQ(diags[0]["severity"], 2);
    EXPECT_EQ(diags[1]["severity"], 1);
    const json first_b = json::array({{{"location", {{"uri", b}, {"range", range(1, 9, 1, 10)}}}, {"message", "first defined here"}}});
    EXPECT_EQ(diags[1]["relatedInformation"], first_b);
    EXPECT_EQ(diags[2]["relatedInformation"], first_b);
    EXPECT_FALSE(diags[0].contains("relatedInformation"));

    // A defines G too, and comes first: B's first G is doubly defined now,
    // and every second G points at A's.  Both are published.
    out = send(open(a, library("", "G")));
    auto p = published(out);
    EXPECT_TRUE(p.count(a) && p[a].empty());
    ASSERT_TRUE(p.count(b));
    EXPECT_EQ(seen(p[b]), (std::vector<Seen>{{1, 9, 10, "Doubly-defined function:G"},
                                             {3, 0, 5, "Unreachable code"},
                                             {4, 9, 10, "Doubly-defined function:G"},
                                             {6, 9, 10, "Doubly-defined function:g"}}));
    const json first_a = json::array({{{"location", {{"uri", a}, {"range", range(1, 9, 1, 10)}}}, {"message", "first defined here"}}});
    for (const json& d : p[b])
        if (d["severity"] == 1) {
            EXPECT_EQ(d["relatedInformation"], first_a);
        }
    // A renamed: B is back to its own doubles; A changed, B republished.
    out = send(full_change(a, library("", "H")));
    p = published(out);
    EXPECT_EQ(p.size(), 2u);
    EXPECT_EQ(p[b], diags);
    // A change that alters nothing of B's does not republish it.
    out = send(full_change(a, library("x = 2\r\n", "H")));
    EXPECT_EQ(published(out).size(), 1u);
    // A closed (no file of a workspace): its list emptied, and B untouched.
    out = send(close(a));
    ASSERT_EQ(out.size(), 1u);
    p = published(out);
    EXPECT_TRUE(p[a].empty());
    // A document of no file: kept out, its list empty.
    out = send(open("untitled:Untitled-1", library("Else\r\n")));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    EXPECT_EQ(server.workspace().size(), 1u);
}

// A request still queued when its cancellation comes is answered with
// RequestCancelled and not run; a cancellation of anything else is nothing.
TEST_F(ServerTest, CancelledWhileQueued) {
    initialize();
    const auto replies = [&] {
        std::vector<json> out;
        while (server.queued())
            for (const std::string& s : server.handle_next()) out.push_back(json::parse(s));
        return out;
    };
    const auto cancel = [](const json& id) { return Client::notification("$/cancelRequest", {{"id", id}}).dump(); };
    server.enqueue(request(5, "qv/unknown", json::object()).dump());
    server.enqueue(open("file:///w/A.TLB", library("Else\r\n")).dump());
    server.enqueue(Client::request(6, "shutdown", nullptr).dump());
    server.enqueue(cancel(6));
    server.enqueue(cancel(99));  // never sent
    server.enqueue(cancel("5"));  // another id: a string
    auto out = replies();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]["id"], 5);
    EXPECT_EQ(out[0]["error"]["code"], lsp::code::method_not_found);
    EXPECT_EQ(out[1]["method"], "textDocument/publishDiagnostics");
    EXPECT_EQ(out[2]["id"], 6);
    EXPECT_EQ(out[2]["error"]["code"], lsp::code::request_cancelled);
    // Not run: the server is not shut down; a cancellation of an answered
    // request is nothing.
    EXPECT_EQ(server.exit_status(), 1);
    server.enqueue(cancel(6));
    EXPECT_FALSE(server.queued());
    out = send(request(7, "shutdown", nullptr));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]["result"].is_null());
}

// The workspace folder's files are read from the host and published at
// the start; opening one puts the editor's text in the place of the host's,
// closing it brings the host's back; a file the client creates, changes or
// deletes is read again.
TEST(ServerWorkspace, HostFilesOpenCloseAndWatched) {
    for (int round = 0; round < 2; ++round) {
        TempDir root;
        root.write("ORDERS.TEM", "<<qvcode>>\r\nx = LOAD_TEM(\"ITEMS\")\r\n<<endqvcode>>\r\n");
        root.write("sub dir/Lib.tlb", library("Else\r\n"));
        root.write("notes.txt", "Else\r\n");
        Client t;
        auto out = t.initialize({{"rootUri", "file://" + root.dir()},
                                 {"capabilities", {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}}});
        auto p = published(out);
        const std::string orders = root.uri("ORDERS.TEM"), lib = root.uri("sub%20dir/Lib.tlb");
        EXPECT_EQ(p.size(), 2u);
        EXPECT_EQ(seen(p[orders]), (std::vector<Seen>{{1, 14, 19, "Template not found: \"ITEMS\""}}));
        EXPECT_EQ(seen(p[lib]), (std::vector<Seen>{{2, 0, 4, "Else has no matching If"}}));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back()["method"], "client/registerCapability");

        // The library opened and mended in the editor, then closed unsaved.
        out = t.send(Client::open(lib, library("Else\r\n")));
        EXPECT_EQ(published(out).size(), 1u);
        out = t.send(Client::full_change(lib, library("")));
        EXPECT_TRUE(published(out)[lib].empty());
        out = t.send(Client::close(lib));
        EXPECT_EQ(seen(published(out)[lib]), (std::vector<Seen>{{2, 0, 4, "Else has no matching If"}}));
        // Saved, with the text: closing it keeps what was saved.
        t.send(Client::open(lib, library("Else\r\n")));
        root.write("sub dir/Lib.tlb", library("Endif\r\n"));
        out = t.send(Client::notification("textDocument/didSave",
                                          {{"textDocument", {{"uri", lib}}}, {"text", library("Endif\r\n")}}));
        EXPECT_EQ(seen(published(out)[lib]), (std::vector<Seen>{{2, 0, 5, "Endif has no matching If"}}));
        out = t.send(Client::close(lib));
        EXPECT_EQ(seen(published(out)[lib]), (std::vector<Seen>{{2, 0, 5, "Endif has no matching If"}}));

        // ITEMS created: the load finds it; deleted: it does not.
        const auto watched = [&](const std::string& rel, int type) {
            return t.send(Client::notification("workspace/didChangeWatchedFiles",
                                               {{"changes", json::array({{{"uri", root.uri(rel)}, {"type", type}}})}}));
        };
        root.write("items.tem", "<<Else>>\r\n");
        out = watched("items.tem", 1);
        p = published(out);
        EXPECT_EQ(p.size(), 2u);
        EXPECT_TRUE(p[orders].empty());
        EXPECT_EQ(seen(p[root.uri("items.tem")]), (std::vector<Seen>{{0, 2, 6, "Else has no matching If"}}));
        root.write("items.tem", "Fine\r\n");
        out = watched("items.tem", 2);
        p = published(out);
        EXPECT_EQ(p.size(), 1u);
        EXPECT_TRUE(p[root.uri("items.tem")].empty());
        root.remove("items.tem");
        out = watched("items.tem", 3);
        EXPECT_EQ(seen(published(out)[orders]), (std::vector<Seen>{{1, 14, 19, "Template not found: \"ITEMS\""}}));
        // Files of no interest, and outside the workspace, are passed over.
        root.write("notes.txt", "x");
        EXPECT_TRUE(watched("notes.txt", 2).empty());
        EXPECT_TRUE(t.send(Client::notification("workspace/didChangeWatchedFiles",
                                                {{"changes", json::array({{{"uri", "file:///elsewhere/X.TEM"}, {"type", 1}}})}}))
                        .empty());
    }
}

// The template and library directories, from initializationOptions and
// then from a configuration change (flat or under "qvflow"): LOAD_TEM and
// LOAD_LIB find their files there, and the change republishes.
TEST(ServerWorkspace, ConfiguredDirectories) {
    TempDir root, tems, libs;
    root.write("MAIN.TEM", "<<qvcode>>\r\nx = LOAD_TEM(\"PARTS\")\r\ny = LOAD_LIB(\"qvstd\")\r\n<<endqvcode>>\r\n");
    tems.write("PARTS.TEM", "Parts\r\n");
    libs.write("QVSTD.TLB", library("", "G"));
    Client t;
    const std::string main = root.uri("MAIN.TEM");
    auto out = t.initialize({{"rootUri", "file://" + root.dir()},
                             {"initializationOptions", {{"qvflow", {{"templateDirectory", tems.dir()}, {"indent", 4}}}}}});
    EXPECT_EQ(seen(published(out)[main]), (std::vector<Seen>{{2, 14, 19, "Library not found: \"qvstd\""}}));
    EXPECT_EQ(t.server.workspace().settings().indent, 4);
    EXPECT_EQ(t.server.workspace().size(), 2u);  // MAIN and PARTS
    out = t.send(Client::notification("workspace/didChangeConfiguration",
                                      {{"settings", {{"libraryDirectory", libs.dir()}, {"templateDirectory", tems.dir()}}}}));
    EXPECT_TRUE(published(out)[main].empty());
    EXPECT_EQ(t.server.workspace().settings().indent, 3);
    // Settings of others only: nothing changes.
    EXPECT_TRUE(t.send(Client::notification("workspace/didChangeConfiguration", {{"settings", {{"editor", {{"x", 1}}}}}})).empty());
    out = t.send(Client::notification("workspace/didChangeConfiguration", {{"settings", {{"qvflow", {{"indent", 7}}}}}}));
    EXPECT_EQ(seen(published(out)[main]), (std::vector<Seen>{{1, 14, 19, "Template not found: \"PARTS\""},
                                                             {2, 14, 19, "Library not found: \"qvstd\""}}));
    EXPECT_EQ(t.server.workspace().settings().indent, 7);
}

// Workspace folders added and removed: their files come and go.
TEST(ServerWorkspace, FoldersAddedAndRemoved) {
    TempDir one, two;
    one.write("A.TLB", library("Else\r\n"));
    two.write("B.TLB", library("Else\r\n"));
    Client t;
    const json folder_one = {{"uri", "file://" + one.dir()}, {"name", "one"}};
    const json folder_two = {{"uri", "file://" + two.dir()}, {"name", "two"}};
    auto out = t.initialize({{"workspaceFolders", json::array({folder_one})}});
    EXPECT_EQ(published(out).size(), 1u);
    out = t.send(Client::notification("workspace/didChangeWorkspaceFolders",
                                      {{"event", {{"added", json::array({folder_two})}, {"removed", json::array({folder_one})}}}}));
    auto p = published(out);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[one.uri("A.TLB")].empty());
    EXPECT_EQ(seen(p[two.uri("B.TLB")]), (std::vector<Seen>{{2, 0, 4, "Else has no matching If"}}));
    // Not an event: nothing.
    EXPECT_TRUE(t.send(Client::notification("workspace/didChangeWorkspaceFolders", {{"event", 3}})).empty());
}

// With a sink, each file's diagnostics go out as the file is analysed,
// not when the whole workspace is; an open document's, analysed first, are
// published again once all files are in when another file defines one of
// its functions too.
TEST(ServerWorkspace, PublishedAsEachFileIsAnalysed) {
    TempDir root;
    root.write("A.TLB", library("Else\r\n", "G"));
    root.write("B.TLB", library("", "G") + library("Endif\r\n", "H"));
    root.write("C.TLB", library("Enddo\r\n"));
    const std::string a = root.uri("A.TLB"), b = root.uri("B.TLB"), c = root.uri("C.TLB");
    Client t;
    struct Sent {
        std::string uri;
        long long runs;  // files analysed when it was sent
        std::vector<Seen> diagnostics;
    };
    std::vector<Sent> sent;
    t.server.set_sink([&](const std::string& m) {
        const json j = json::parse(m);
        if (j.value("method", "") == "textDocument/publishDiagnostics")
            sent.push_back({j["params"]["uri"], t.server.workspace().runs(), seen(j["params"]["diagnostics"])});
    });
    const long long before = t.server.workspace().runs();
    // What comes after the last message sent there is handed back.
    auto out = t.initialize({{"rootUri", "file://" + root.dir()}});
    EXPECT_TRUE(published(out).empty());
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sent[i].runs - before, static_cast<long long>(i) + 1) << sent[i].uri;
    const std::vector<Seen> b_all{{1, 9, 10, "Doubly-defined function:G"}, {6, 0, 5, "Endif has no matching If"}};
    EXPECT_EQ(sent[0].uri, a);
    EXPECT_EQ(sent[1].uri, b);
    EXPECT_EQ(sent[1].diagnostics, b_all);
    EXPECT_EQ(sent[2].uri, c);

    t.send(Client::open(b, library("", "G") + library("Endif\r\n", "H")));
    sent.clear();
    out = t.send(Client::notification("workspace/didChangeConfiguration", {{"settings", {{"indent", 4}}}}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].uri, b);
    EXPECT_EQ(sent[0].diagnostics, (std::vector<Seen>{{6, 0, 5, "Endif has no matching If"}}));
    const auto p = published(out);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(seen(p.at(b)), b_all);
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
