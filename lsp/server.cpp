#include "lsp/server.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace lsp {

namespace {

using json = nlohmann::json;

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json error_object(const json& id, int error_code, std::string_view message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", error_code}, {"message", std::string(message)}}}};
}

// A request's id: a number or a string.
bool valid_id(const json& id) { return id.is_number_integer() || id.is_string(); }

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A position of the protocol, or none when it is not one.
std::optional<Position> position(const json& j) {
    if (!j.is_object() || !j.contains("line") || !j.contains("character")) return std::nullopt;
    const json& l = j["line"];
    const json& c = j["character"];
    if (!l.is_number_integer() || !c.is_number_integer()) return std::nullopt;
    const auto line = l.get<long long>(), ch = c.get<long long>();
    if (line < 0 || ch < 0 || line > 1 << 30 || ch > 1 << 30) return std::nullopt;
    return Position{static_cast<int>(line), static_cast<int>(ch)};
}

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

}  // namespace

std::optional<std::string> uri_path(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return std::nullopt;
    uri.remove_prefix(scheme.size());
    // The authority: empty or localhost for a file of this machine.
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    uri.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            path += static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
            i += 2;
        } else if (uri[i] == '?' || uri[i] == '#') {
            break;
        } else {
            path += uri[i];
        }
    }
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

std::string Server::error_reply(int error_code, std::string_view message) {
    return dump(error_object(nullptr, error_code, message));
}

void Server::publish(const Document& doc, std::vector<std::string>& out) {
    json diags = json::array();
    if (!doc.path.empty()) {
        std::map<std::string, std::string> open;
        for (const auto& [uri, d] : docs_)
            if (!d.path.empty()) open[d.path] = d.text;
        for (const Finding& f : check_(doc.path, open)) {
            const int line = f.line > 0 ? f.line - 1 : 0;
            const json range = {{"start", {{"line", line}, {"character", 0}}},
                                {"end", {{"line", line}, {"character", line_length(doc.text, line, encoding_)}}}};
            json diag = {{"range", range}, {"severity", 1}, {"source", "QVflow"}, {"message", f.text}};
            if (f.first_line > 0) {
                const int first = f.first_line - 1;
                const json at = {{"start", {{"line", first}, {"character", 0}}},
                                 {"end", {{"line", first}, {"character", line_length(doc.text, first, encoding_)}}}};
                diag["relatedInformation"] = json::array({{{"location", {{"uri", doc.uri}, {"range", at}}},
                                                           {"message", "first defined here"}}});
            }
            diags.push_back(diag);
        }
    }
    const json note = {{"jsonrpc", "2.0"},
                       {"method", "textDocument/publishDiagnostics"},
                       {"params", {{"uri", doc.uri}, {"diagnostics", diags}}}};
    out.push_back(dump(note));
}

std::vector<std::string> Server::handle(std::string_view body) {
    std::vector<std::string> out;
    if (too_deep(body)) {
        out.push_back(error_reply(code::invalid_request, "Invalid Request: nested too deep"));
        return out;
    }
    json msg = json::parse(body, nullptr, false);
    if (msg.is_discarded()) {
        out.push_back(error_reply(code::parse_error, "Parse error"));
        return out;
    }
    if (!msg.is_object()) {
        out.push_back(error_reply(code::invalid_request, "Invalid Request"));
        return out;
    }
    const bool has_id = msg.contains("id");
    const json id = has_id && valid_id(msg["id"]) ? msg["id"] : json(nullptr);
    const auto reply_error = [&](int c, std::string_view m) { out.push_back(dump(error_object(id, c, m))); };
    const auto reply = [&](const json& result) {
        out.push_back(dump(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
    };
    if (!msg.contains("jsonrpc") || msg["jsonrpc"] != "2.0" || (has_id && !valid_id(msg["id"]))) {
        reply_error(code::invalid_request, "Invalid Request");
        return out;
    }
    if (!msg.contains("method")) {
        // A response from the client: the server asks nothing of it.
        if (has_id && (msg.contains("result") || msg.contains("error"))) return out;
        reply_error(code::invalid_request, "Invalid Request");
        return out;
    }
    if (!msg["method"].is_string()) {
        reply_error(code::invalid_request, "Invalid Request");
        return out;
    }
    const std::string method = msg["method"];
    static const json none;
    const json& params = msg.contains("params") ? msg["params"] : none;
    if (!params.is_null() && !params.is_object() && !params.is_array()) {
        reply_error(code::invalid_request, "Invalid Request");
        return out;
    }

    if (method == "exit") {
        exited_ = true;
        return out;
    }
    if (shut_down_) {
        if (has_id) reply_error(code::invalid_request, "the server has been shut down");
        return out;
    }
    if (method == "initialize") {
        if (!has_id) return out;
        if (initialized_) {
            reply_error(code::invalid_request, "initialize was sent already");
            return out;
        }
        if (!params.is_object()) {
            reply_error(code::invalid_params, "initialize needs its parameters");
            return out;
        }
        initialized_ = true;
        encoding_ = Encoding::utf16;
        const json::json_pointer offered("/capabilities/general/positionEncodings");
        if (params.contains(offered) && params[offered].is_array())
            for (const json& e : params[offered])
                if (e == "utf-8") encoding_ = Encoding::utf8;
        const json caps = {{"positionEncoding", encoding_ == Encoding::utf8 ? "utf-8" : "utf-16"},
                           {"textDocumentSync", {{"openClose", true}, {"change", 2}}}};
        reply({{"capabilities", caps}, {"serverInfo", {{"name", "qv-language-server"}}}});
        return out;
    }
    if (!initialized_) {
        if (has_id) reply_error(code::server_not_initialized, "the server is not initialized");
        return out;
    }
    if (method == "shutdown") {
        if (!has_id) return out;
        shut_down_ = true;
        reply(nullptr);
        return out;
    }
    if (method == "initialized") return out;
    if (method == "textDocument/didOpen") {
        const json* td = text_document(params);
        if (!td || !td->contains("text") || !(*td)["text"].is_string()) return out;
        const std::string uri = (*td)["uri"];
        Document& d = docs_[uri];
        d.uri = uri;
        d.path = uri_path(uri).value_or("");
        d.text = (*td)["text"];
        publish(d, out);
        return out;
    }
    if (method == "textDocument/didChange") {
        const json* td = text_document(params);
        if (!td || !params.contains("contentChanges") || !params["contentChanges"].is_array()) return out;
        const auto it = docs_.find((*td)["uri"].get<std::string>());
        if (it == docs_.end()) return out;
        Document& d = it->second;
        for (const json& c : params["contentChanges"]) {
            if (!c.is_object() || !c.contains("text") || !c["text"].is_string()) continue;
            const std::string text = c["text"];
            if (!c.contains("range")) {
                d.text = text;
                continue;
            }
            const json& r = c["range"];
            if (!r.is_object() || !r.contains("start") || !r.contains("end")) continue;
            const auto from = position(r["start"]), to = position(r["end"]);
            if (from && to) apply_edit(d.text, *from, *to, text, encoding_);
        }
        publish(d, out);
        return out;
    }
    if (method == "textDocument/didClose") {
        const json* td = text_document(params);
        if (!td) return out;
        const auto it = docs_.find((*td)["uri"].get<std::string>());
        if (it == docs_.end()) return out;
        // The file's messages go with its buffer.
        const json note = {{"jsonrpc", "2.0"},
                           {"method", "textDocument/publishDiagnostics"},
                           {"params", {{"uri", it->first}, {"diagnostics", json::array()}}}};
        out.push_back(dump(note));
        docs_.erase(it);
        return out;
    }
    if (has_id) reply_error(code::method_not_found, "Method not found: " + method);
    return out;
}

}  // namespace lsp
