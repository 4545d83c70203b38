// The language server's state and its answers: JSON-RPC 2.0 messages in,
// the responses and notifications they call for out.  The lifecycle
// (initialize, initialized, shutdown, exit), the open documents kept in
// step with the editor (full and incremental changes) and QVflow's
// messages about each published as its diagnostics.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/check.h"
#include "lsp/text.h"

namespace lsp {

// JSON-RPC's and the protocol's error codes.
namespace code {
inline constexpr int parse_error = -32700;
inline constexpr int invalid_request = -32600;
inline constexpr int method_not_found = -32601;
inline constexpr int invalid_params = -32602;
inline constexpr int server_not_initialized = -32002;
}  // namespace code

// The analysis the server runs on a document: its host path and every open
// buffer by host path.
using Checker = std::function<std::vector<Finding>(const std::string&, const std::map<std::string, std::string>&)>;

// The host path of a file:// URI (percent escapes decoded), or none for any
// other URI.
std::optional<std::string> uri_path(std::string_view uri);

class Server {
public:
    explicit Server(Checker check) : check_(std::move(check)) {}

    // The messages to send for one message received (its JSON text).
    std::vector<std::string> handle(std::string_view body);
    // An error response with a null id, for a message that could not be
    // read (bad framing).
    static std::string error_reply(int error_code, std::string_view message);

    bool exited() const { return exited_; }
    // The status the program ends with: 0 after shutdown, 1 without.
    int exit_status() const { return shut_down_ ? 0 : 1; }
    Encoding encoding() const { return encoding_; }

private:
    struct Document {
        std::string uri;
        std::string path;
        std::string text;
    };
    Checker check_;
    bool initialized_ = false;
    bool shut_down_ = false;
    bool exited_ = false;
    Encoding encoding_ = Encoding::utf16;
    std::map<std::string, Document> docs_;  // by URI

    void publish(const Document& doc, std::vector<std::string>& out);
};

}  // namespace lsp
