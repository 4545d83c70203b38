/*
 * Turns one JSON-RPC message at a time into the messages that go back to the client. enqueue
 * parses the text and queues it, or marks a waiting request as cancelled; handle_next takes the
 * front entry and hands it to dispatch, which checks shape and lifecycle before it picks the
 * method. The document, file and settings handlers change ws_ and then call publish, which sends
 * only what differs from published_, the lists the client was last given, plus the URIs it is told
 * to force. During that work stream may send a list early through out_ or sink_, and streamed_
 * keeps publish from forcing it out again.
 */
#include "lsp/server.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

#include <nlohmann/json.hpp>

#include "lsp/features.h"

namespace lsp {

namespace {

using json = nlohmann::json;

// Compact output on one line. The replace handler puts U+FFFD where a string holds invalid UTF-8;
// the default handler would throw, and the reply would be lost.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The id is null where the message had no usable one, as JSON-RPC asks.
json error_object(const json& id, int error_code, std::string_view message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", error_code}, {"message", std::string(message)}}}};
}

// A request's id: a number or a string.
bool valid_id(const json& id) { return id.is_number_integer() || id.is_string(); }

// A position of the protocol, or none when it is not one.
std::optional<Position> position(const json& j) {
    // The keys are tested before they are read, since operator[] on a const json must not be given
    // a missing key.
    if (!j.is_object() || !j.contains("line") || !j.contains("character")) return std::nullopt;
    const json& l = j["line"];
    const json& c = j["character"];
    if (!l.is_number_integer() || !c.is_number_integer()) return std::nullopt;
    const auto line = l.get<long long>(), ch = c.get<long long>();
    // The bound is checked while the values are still long long, so the casts to int below cannot
    // change them.
    if (line < 0 || ch < 0 || line > 1 << 30 || ch > 1 << 30) return std::nullopt;
    return Position{static_cast<int>(line), static_cast<int>(ch)};
}

// The result points into params and lives only as long as it does. A non-null result guarantees a
// string "uri", which doc_path and the handlers read without another check.
const json* text_document(const json& params) {
    if (!params.is_object() || !params.contains("textDocument")) return nullptr;
    const json& td = params["textDocument"];
    if (!td.is_object() || !td.contains("uri") || !td["uri"].is_string()) return nullptr;
    return &td;
}

// Whether the JSON text nests arrays and objects deeper than any message
// of the protocol does: a value nested so deep is refused before it is
// parsed, since copying or printing one would recurse as deep.
bool too_deep(std::string_view text) {
    // The 256th open bracket is accepted and the 257th refused. Brackets inside strings are not
    // counted, so a document's own text cannot trip the limit.
    constexpr int limit = 256;
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

json notification(std::string_view method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", std::string(method)}, {"params", std::move(params)}};
}

// The host path a document's URI names, or none.
std::optional<std::string> doc_path(const json& td) { return uri_path(td["uri"].get<std::string>()); }

// The settings a configuration names (under "qvflow", or flat), or none
// when it names none of them.
std::optional<Settings> settings_in(const json& j) {
    if (!j.is_object()) return std::nullopt;
    // An object under "qvflow" wins outright: flat keys beside it are not looked at.
    const json& s = j.contains("qvflow") && j["qvflow"].is_object() ? j["qvflow"] : j;
    // Presence alone counts here, not type or range: {"indent": 1} still yields a Settings, with
    // the indent left at its default, where {} yields none.
    if (!s.contains("templateDirectory") && !s.contains("libraryDirectory") && !s.contains("indent")) return std::nullopt;
    Settings out;
    if (s.contains("templateDirectory") && s["templateDirectory"].is_string()) out.tem_dir = s["templateDirectory"];
    if (s.contains("libraryDirectory") && s["libraryDirectory"].is_string()) out.tlb_dir = s["libraryDirectory"];
    if (s.contains("indent") && s["indent"].is_number_integer()) {
        const auto n = s["indent"].get<long long>();
        if (n == 0 || (n >= 2 && n <= 9)) out.indent = static_cast<int>(n);
    }
    return out;
}

// Lets didChangeConfiguration skip a reload when nothing changed; a field added to Settings has to
// be compared here too, or a change of it alone would be ignored.
bool same_settings(const Settings& a, const Settings& b) {
    return a.tem_dir == b.tem_dir && a.tlb_dir == b.tlb_dir && a.indent == b.indent;
}

// The host folders of workspace folders ([{uri, name}]).
void add_folders(const json& list, std::vector<std::string>& folders) {
    if (!list.is_array()) return;
    // Entries of another shape, or whose URI names no host path, are skipped one by one; the rest
    // are appended in their order, duplicates included.
    for (const json& f : list)
        if (f.is_object() && f.contains("uri") && f["uri"].is_string())
            if (const auto p = uri_path(f["uri"].get<std::string>()); p && !p->empty()) folders.push_back(*p);
}

}  // namespace

std::string Server::error_reply(int error_code, std::string_view message) {
    return dump(error_object(nullptr, error_code, message));
}

Server::Server() {
    // The callback holds this, so the server has to stay at the same address for as long as ws_
    // may call it.
    ws_.set_progress([this](const Published& p) { stream(p); });
}

void Server::stream(const Published& p) {
    // out_ is set only while handle_next runs dispatch; a call at any other time has nowhere to
    // put its message.
    if (!out_) return;
    const auto was = published_.find(p.uri);
    // A source not yet published counts as having an empty list, so a first result without
    // diagnostics sends nothing.
    if (was == published_.end() ? p.diagnostics.empty() : was->second == p.diagnostics) return;
    std::string msg = dump(notification("textDocument/publishDiagnostics", {{"uri", p.uri}, {"diagnostics", p.diagnostics}}));
    // Recorded as published at once, so that the publish that follows compares against this list
    // and sends the source again only if its diagnostics have changed since.
    published_[p.uri] = p.diagnostics;
    streamed_.insert(p.uri);
    if (!sink_) {
        out_->push_back(std::move(msg));
        // Marks how much of out_ handle_next must keep if the handling fails later: the client's
        // state in published_ already counts these messages as sent.
        streamed_out_ = out_->size();
        return;
    }
    // What was queued before goes to the sink first, which keeps the order in which the messages
    // were made. out_ is then emptied so that the caller does not send them a second time.
    for (const std::string& m : *out_) sink_(m);
    out_->clear();
    sink_(msg);
}

// Brings the client up to date with ws_: new and changed lists are sent, sources that have gone
// are cleared, and the URIs in always get a message even without a change. published_ ends up
// holding exactly the current sources.
void Server::publish(std::vector<std::string>& out, const std::vector<std::string>& always) {
    // A document published as it was analysed has had its publish.
    const auto forced = [&](const std::string& uri) {
        return std::find(always.begin(), always.end(), uri) != always.end() && !streamed_.count(uri);
    };
    const auto send = [&](const std::string& uri, const json& diags) {
        out.push_back(dump(notification("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", diags}})));
    };
    std::vector<Published> now = ws_.diagnostics();
    // Holds views into the URIs of now, so now must not grow or shrink and its URIs must not be
    // moved from below; only the diagnostics are.
    std::set<std::string_view> current;
    for (Published& p : now) {
        current.insert(p.uri);
        const auto was = published_.find(p.uri);
        if (was == published_.end()) {
            if (!p.diagnostics.empty() || forced(p.uri)) send(p.uri, p.diagnostics);
            // An empty list is remembered too, although it may not have been sent, so the next
            // call can tell a known source from a new one.
            published_.emplace(p.uri, std::move(p.diagnostics));
        } else if (was->second != p.diagnostics || forced(p.uri)) {
            send(p.uri, p.diagnostics);
            was->second = std::move(p.diagnostics);
        }
    }
    // Sources gone, and documents that are none, get an empty list.
    for (const std::string& uri : always)
        if (!current.count(uri) && !published_.count(uri)) send(uri, json::array());
    // Runs after the loop over always, which passes over URIs still in published_. In the other
    // order, a forced URI erased here would get its empty list twice.
    for (auto it = published_.begin(); it != published_.end();) {
        if (current.count(it->first)) {
            ++it;
            continue;
        }
        // A list that was already empty is cleared silently unless its URI is forced.
        if (!it->second.empty() || forced(it->first)) send(it->first, json::array());
        it = published_.erase(it);
    }
}

void Server::load(std::vector<std::string>& out) {
    if (loaded_) return;
    // Set before the reload, so the read is tried once: if it throws, later document messages do
    // not start it again.
    loaded_ = true;
    ws_.reload(folders_, settings_);
    publish(out);
}

// Adds one queue entry for each message except a cancellation, which acts on the queue and is
// dropped. Messages that cannot be used are queued with their error reply ready, so that errors go
// out in turn with the other answers.
void Server::enqueue(std::string_view body) {
    Incoming in;
    if (too_deep(body)) {
        in.refused = error_reply(code::invalid_request, "Invalid Request: nested too deep");
        queue_.push_back(std::move(in));
        return;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which is replaced by
    // null before it enters the queue.
    in.msg = json::parse(body, nullptr, false);
    if (in.msg.is_discarded()) {
        in.msg = nullptr;
        in.refused = error_reply(code::parse_error, "Parse error");
    } else if (!in.msg.is_object()) {
        // Arrays end up here as well, so a JSON-RPC batch is refused as a whole.
        in.msg = nullptr;
        in.refused = error_reply(code::invalid_request, "Invalid Request");
    } else if (in.msg.contains("method") && in.msg["method"] == "$/cancelRequest" && !in.msg.contains("id")) {
        // A request still waiting is taken back; a cancellation of
        // anything else (answered, being answered, never sent) is nothing.
        const json& p = in.msg.contains("params") ? in.msg["params"] : json();
        if (p.is_object() && p.contains("id") && valid_id(p["id"]))
            for (Incoming& q : queue_)
                if (!q.cancelled && q.msg.is_object() && q.msg.contains("id") && q.msg.contains("method") &&
                    q.msg["id"] == p["id"]) {
                    // The entry stays in its place and is answered when its turn comes. Only the
                    // first waiting match is marked, so of two requests with the same id the later
                    // one still runs. Ids compare with their type: 1 does not cancel "1".
                    q.cancelled = true;
                    break;
                }
        return;
    }
    queue_.push_back(std::move(in));
}

std::vector<std::string> Server::handle_next() {
    std::vector<std::string> out;
    if (queue_.empty()) return out;
    Incoming in = std::move(queue_.front());
    // Removed before it is handled, so a message that fails is not tried again.
    queue_.pop_front();
    if (!in.refused.empty()) {
        out.push_back(std::move(in.refused));
        return out;
    }
    if (in.cancelled) {
        // The id is known to be there: enqueue marks only entries whose id equals a valid one.
        out.push_back(dump(error_object(in.msg["id"], code::request_cancelled, "request cancelled")));
        return out;
    }
    // Lends out to stream for the length of dispatch and takes it back however dispatch ends,
    // since out is a local that must not be pointed to afterwards. streamed_out_ is left alone in
    // the destructor because the catch below, which runs after it, still reads it.
    struct Handling {
        Server& s;
        Handling(Server& server, std::vector<std::string>& out) : s(server) {
            s.out_ = &out;
            s.streamed_.clear();
            s.streamed_out_ = 0;
        }
        ~Handling() {
            s.out_ = nullptr;
            s.streamed_.clear();
        }
    };
    try {
        const Handling handling(*this, out);
        dispatch(in.msg, out);
    } catch (const std::exception& e) {
        // Whatever went wrong is this message's alone: a request gets an
        // error, and the server goes on with the next.  The diagnostics
        // published as files were analysed stand (they count as sent).
        out.resize(std::min(out.size(), streamed_out_));
        // A failed notification gets no reply, as it has no id to answer to.
        if (in.msg.contains("id") && valid_id(in.msg["id"]) && in.msg.contains("method"))
            out.push_back(dump(error_object(in.msg["id"], code::internal_error, std::string("internal error: ") + e.what())));
    }
    return out;
}

// Entries left by earlier calls of enqueue are handled too, ahead of this message.
std::vector<std::string> Server::handle(std::string_view body) {
    enqueue(body);
    std::vector<std::string> out;
    while (!queue_.empty())
        for (std::string& m : handle_next()) out.push_back(std::move(m));
    return out;
}

// The order of the checks is the lifecycle: shape first, then exit, the state after shutdown,
// initialize, the state before it, and only then the methods that touch the workspace. A method
// placed higher up would be reachable in states the later ones are protected from.
void Server::dispatch(const json& msg, std::vector<std::string>& out) {
    const bool has_id = msg.contains("id");
    const json id = has_id && valid_id(msg["id"]) ? msg["id"] : json(nullptr);
    const auto reply_error = [&](int c, std::string_view m) { out.push_back(dump(error_object(id, c, m))); };
    const auto reply = [&](const json& result) {
        out.push_back(dump(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
    };
    // A message malformed in this way is answered even without an id; the reply then carries null.
    if (!msg.contains("jsonrpc") || msg["jsonrpc"] != "2.0" || (has_id && !valid_id(msg["id"]))) {
        reply_error(code::invalid_request, "Invalid Request");
        return;
    }
    if (!msg.contains("method")) {
        // A response from the client (to a registration the server asked
        // for): taken without an answer.
        if (has_id && (msg.contains("result") || msg.contains("error"))) return;
        reply_error(code::invalid_request, "Invalid Request");
        return;
    }
    if (!msg["method"].is_string()) {
        reply_error(code::invalid_request, "Invalid Request");
        return;
    }
    const std::string method = msg["method"];
    // A static null, so that params can be a reference either way, without copying what may be a
    // whole document.
    static const json none;
    const json& params = msg.contains("params") ? msg["params"] : none;
    if (!params.is_null() && !params.is_object() && !params.is_array()) {
        reply_error(code::invalid_request, "Invalid Request");
        return;
    }

    // Comes before the state checks, so exit works before initialize and after shutdown alike.
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (shut_down_) {
        if (has_id) reply_error(code::invalid_request, "the server has been shut down");
        return;
    }
    if (method == "initialize") {
        if (!has_id) return;
        if (initialized_) {
            reply_error(code::invalid_request, "initialize was sent already");
            return;
        }
        if (!params.is_object()) {
            reply_error(code::invalid_params, "initialize needs its parameters");
            return;
        }
        // Set only once the parameters are accepted, so a client whose initialize was refused can
        // send it again.
        initialized_ = true;
        // UTF-16 is the protocol's default; UTF-8 is taken wherever it stands in the client's
        // list.
        Encoding enc = Encoding::utf16;
        // Looking up a JSON pointer with contains gives false when any step of the path is
        // missing, so the levels need no checks of their own.
        const json::json_pointer offered("/capabilities/general/positionEncodings");
        if (params.contains(offered) && params[offered].is_array())
            for (const json& e : params[offered])
                if (e == "utf-8") enc = Encoding::utf8;
        ws_.set_encoding(enc);
        const json::json_pointer watch("/capabilities/workspace/didChangeWatchedFiles/dynamicRegistration");
        watch_registration_ = params.contains(watch) && params[watch] == true;
        // The workspace folders, else the root.
        if (params.contains("workspaceFolders")) add_folders(params["workspaceFolders"], folders_);
        // Each fallback is tried only while no folder has been found, so a workspaceFolders list
        // with no usable entry leads on to rootUri, and that to rootPath.
        if (folders_.empty() && params.contains("rootUri") && params["rootUri"].is_string())
            if (const auto p = uri_path(params["rootUri"].get<std::string>()); p && !p->empty()) folders_.push_back(*p);
        if (folders_.empty() && params.contains("rootPath") && params["rootPath"].is_string() &&
            !params["rootPath"].get<std::string>().empty())
            folders_.push_back(params["rootPath"]);
        if (params.contains("initializationOptions"))
            if (const auto s = settings_in(params["initializationOptions"])) settings_ = *s;
        // Change kind 2 announces incremental edits, which didChange applies; includeText asks for
        // the text that didSave hands to the workspace.
        json caps = {{"positionEncoding", enc == Encoding::utf8 ? "utf-8" : "utf-16"},
                     {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", true}}}}},
                     {"workspace", {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}}};
        // A key that the features give as well replaces the one set above.
        caps.update(feature_capabilities());
        reply({{"capabilities", caps}, {"serverInfo", {{"name", "qv-language-server"}}}});
        return;
    }
    if (!initialized_) {
        if (has_id) reply_error(code::server_not_initialized, "the server is not initialized");
        return;
    }
    if (method == "shutdown") {
        if (!has_id) return;
        shut_down_ = true;
        reply(nullptr);
        return;
    }
    if (method == "initialized") {
        load(out);
        if (watch_registration_) {
            // The host's templates and libraries, wherever they are.
            const json watchers = json::array({{{"globPattern", "**/*.[tT][eE][mM]"}}, {{"globPattern", "**/*.[tT][lL][bB]"}}});
            // The bracketed globs match either case, such as a.tem and A.TEM. The client's
            // response to this request has no method and is dropped near the top of dispatch.
            const json reg = {{"id", "qvflow-files"},
                              {"method", "workspace/didChangeWatchedFiles"},
                              {"registerOptions", {{"watchers", watchers}}}};
            out.push_back(dump({{"jsonrpc", "2.0"},
                                {"id", "qvflow-watch"},
                                {"method", "client/registerCapability"},
                                {"params", {{"registrations", json::array({reg})}}}}));
        }
        return;
    }
    if (method == "textDocument/didOpen") {
        const json* td = text_document(params);
        if (!td || !td->contains("text") || !(*td)["text"].is_string()) return;
        // The workspace must be read before the document is opened on top of it. A malformed
        // message has returned by now and does not start that read.
        load(out);
        const std::string uri = (*td)["uri"];
        const auto path = doc_path(*td);
        // A document of no file is never analysed: its list is empty.
        if (path) ws_.open(*path, uri, (*td)["text"]);
        publish(out, {uri});
        return;
    }
    if (method == "textDocument/didChange") {
        const json* td = text_document(params);
        if (!td || !params.contains("contentChanges") || !params["contentChanges"].is_array()) return;
        const auto path = doc_path(*td);
        const Source* src = path ? ws_.source(*path) : nullptr;
        if (!src || !src->open) return;
        // The changes are applied in order to one copy, each range counted in the text the earlier
        // ones left: with "ab", inserting "x" at 0:0 and then deleting 0:1 to 0:2 gives "xab",
        // then "xb". The workspace sees only the final text.
        std::string text = src->text;
        for (const json& c : params["contentChanges"]) {
            if (!c.is_object() || !c.contains("text") || !c["text"].is_string()) continue;
            const std::string& t = c["text"].get_ref<const std::string&>();
            // Without a range the change is the whole document and discards the edits before it.
            if (!c.contains("range")) {
                text = t;
                continue;
            }
            const json& r = c["range"];
            if (!r.is_object() || !r.contains("start") || !r.contains("end")) continue;
            const auto from = position(r["start"]), to = position(r["end"]);
            if (from && to) apply_edit(text, *from, *to, t, ws_.encoding());
        }
        ws_.change(*path, std::move(text));
        publish(out, {src->uri});
        return;
    }
    if (method == "textDocument/didClose") {
        const json* td = text_document(params);
        if (!td) return;
        const std::string uri = (*td)["uri"];
        const auto path = doc_path(*td);
        const Source* src = path ? ws_.source(*path) : nullptr;
        if (!src || !src->open) return;
        ws_.close(*path);
        // Forced, so the client gets the list that holds after closing, empty if the source is
        // gone.
        publish(out, {uri});
        return;
    }
    if (method == "textDocument/didSave") {
        const json* td = text_document(params);
        if (!td) return;
        const auto path = doc_path(*td);
        if (!path) return;
        std::optional<std::string> text;
        if (params.contains("text") && params["text"].is_string()) text = params["text"].get<std::string>();
        // An absent text is passed on as none, which differs from an empty one.
        ws_.save(*path, text);
        publish(out);
        return;
    }
    if (method == "workspace/didChangeWatchedFiles") {
        if (!params.is_object() || !params.contains("changes") || !params["changes"].is_array()) return;
        load(out);
        for (const json& c : params["changes"]) {
            if (!c.is_object() || !c.contains("uri") || !c["uri"].is_string() || !c.contains("type") ||
                !c["type"].is_number_integer())
                continue;
            if (const auto p = uri_path(c["uri"].get<std::string>())) ws_.host_changed(*p, c["type"].get<int>());
        }
        // Published once after all the changes, so states between them are not sent.
        publish(out);
        return;
    }
    if (method == "workspace/didChangeConfiguration") {
        if (!params.is_object() || !params.contains("settings")) return;
        const auto s = settings_in(params["settings"]);
        if (!s || same_settings(*s, settings_)) return;
        settings_ = *s;
        // Before the first read the settings are only stored; load uses them when it comes.
        if (!loaded_) return;
        ws_.reload(folders_, settings_);
        publish(out);
        return;
    }
    if (method == "workspace/didChangeWorkspaceFolders") {
        const json::json_pointer added("/event/added"), removed("/event/removed");
        if (!params.is_object()) return;
        std::vector<std::string> gone, come;
        if (params.contains(removed)) add_folders(params[removed], gone);
        if (params.contains(added)) add_folders(params[added], come);
        std::vector<std::string> folders;
        // Removals come first, so a folder in both lists is kept but moves to the end: A, B with A
        // removed and A, C added gives B, A, C. The comparison below heeds order, so such a move
        // reloads too.
        for (const std::string& f : folders_)
            if (std::find(gone.begin(), gone.end(), f) == gone.end()) folders.push_back(f);
        for (const std::string& f : come)
            if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
        if (folders == folders_) return;
        folders_ = std::move(folders);
        if (!loaded_) return;
        ws_.reload(folders_, settings_);
        publish(out);
        return;
    }
    // Unknown notifications are ignored, as only a request may be answered.
    if (!has_id) return;
    // Every other request: the language features', else unknown.
    try {
        // Errors are caught here rather than in handle_next so that bad parameters get their own
        // code. An answer of none means no feature knows the method, and falls through to the last
        // reply.
        const WorkspaceView view = ws_.view();
        if (std::optional<json> result = answer(view, method, params)) {
            reply(*result);
            return;
        }
    } catch (const InvalidParams& e) {
        reply_error(code::invalid_params, e.what());
        return;
    } catch (const std::exception& e) {
        reply_error(code::internal_error, std::string("internal error: ") + e.what());
        return;
    }
    reply_error(code::method_not_found, "Method not found: " + method);
}

}  // namespace lsp
