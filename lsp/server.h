// The language server's state and its answers: JSON-RPC 2.0 messages in,
// the responses and notifications they call for out.  The lifecycle
// (initialize, initialized, shutdown, exit), the documents kept in step
// with the editor (open, full and incremental changes, save, close), the
// host's files and the settings kept in step with the client's
// notifications, QVflow's messages published as the diagnostics of the
// workspace's sources, cancellation, and every other request handed to
// the language features.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/text.h"
#include "lsp/uri.h"
#include "lsp/workspace.h"

namespace lsp {

// JSON-RPC's and the protocol's error codes.
namespace code {
inline constexpr int parse_error = -32700;
inline constexpr int invalid_request = -32600;
inline constexpr int method_not_found = -32601;
inline constexpr int invalid_params = -32602;
inline constexpr int server_not_initialized = -32002;
inline constexpr int internal_error = -32603;
inline constexpr int request_cancelled = -32800;
}  // namespace code


// The server.  Messages are queued as they are read and handled in order;
// a $/cancelRequest takes back a request that is still queued (it is then
// answered with RequestCancelled and not run) and is passed over for any
// other.  One at a time in a process: its workspace engine starts the PC
// layer's disk in memory anew.
//
// Choices of ours:
// - The workspace is read and analysed at `initialized` (or at the first
//   document message, should that come first).
// - The diagnostics of every source are published once at that start
//   (those that have any), then after each change for the document changed
//   and for every other source whose diagnostics the change altered; a
//   source that goes away gets an empty list.  Where many files are
//   analysed at once (the start, the workspace read again), each file's are
//   published as soon as it is analysed, as far as the file alone tells
//   them, and once all are in, those of the files that a function defined
//   in another one changes are published again.
// - Settings come from initializationOptions and
//   workspace/didChangeConfiguration, under "qvflow" or flat; a message
//   that names none of them leaves them as they are, one that names some
//   sets those and puts the others back to QVflow's defaults.  An indent
//   that is not 0 or 2 to 9, and a value of another type, count as not
//   given.  A change reads the workspace again and re-analyses it.
class Server {
public:
    Server();

    // The messages to send for one message received (its JSON text): it is
    // queued, and everything queued is handled.
    std::vector<std::string> handle(std::string_view body);
    // Where the messages go as they are made, those before them first:
    // with one, what handle and handle_next return is only what comes after
    // the last message sent there.
    void set_sink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    // A message read, queued (a cancellation is acted on here).
    void enqueue(std::string_view body);
    bool queued() const { return !queue_.empty(); }
    // The messages to send for the next message of the queue (none when
    // the queue is empty).
    std::vector<std::string> handle_next();
    // An error response with a null id, for a message that could not be
    // read (bad framing).
    static std::string error_reply(int error_code, std::string_view message);

    bool exited() const { return exited_; }
    // The status the program ends with: 0 after shutdown, 1 without.
    int exit_status() const { return shut_down_ ? 0 : 1; }
    Encoding encoding() const { return ws_.encoding(); }
    const Workspace& workspace() const { return ws_; }

private:
    struct Incoming {
        nlohmann::json msg;   // the message parsed
        std::string refused;  // the error reply when it cannot be (then msg is null)
        bool cancelled = false;
    };
    std::deque<Incoming> queue_;
    Workspace ws_;
    bool initialized_ = false;
    bool loaded_ = false;
    bool shut_down_ = false;
    bool exited_ = false;
    bool watch_registration_ = false;  // the client registers file watchers when asked
    std::vector<std::string> folders_;
    Settings settings_;
    std::map<std::string, nlohmann::json> published_;  // by URI
    std::function<void(const std::string&)> sink_;
    std::vector<std::string>* out_ = nullptr;  // of the message being handled
    std::set<std::string> streamed_;            // URIs published as analysed, for that message
    std::size_t streamed_out_ = 0;              // the messages of out_ up to the last of them

    void dispatch(const nlohmann::json& msg, std::vector<std::string>& out);
    void load(std::vector<std::string>& out);
    void publish(std::vector<std::string>& out, const std::vector<std::string>& always = {});
    // A source's diagnostics as it is analysed, published at once when they
    // are not what was published last.
    void stream(const Published& p);
};

}  // namespace lsp
