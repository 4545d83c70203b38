// qv-language-server: QVflow's analysis of a workspace's templates and
// libraries in an editor, over the language server protocol on standard
// input and output.
//
// Before each message is handled, every whole message already waiting on
// standard input is read (without waiting for more) and queued, so that a
// cancellation that has arrived takes back a request still queued.  What a
// message's handling sends is written as it is made (the diagnostics of
// each file as it is analysed at the start), not when the handling ends.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "lsp/check.h"
#include "lsp/cli.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

bool write_all(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether standard input has bytes (or its end) to read without waiting.
bool input_waiting() {
    pollfd p{0, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    lsp::read_command_line(argc, argv);
    // A client gone away ends the server through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    lsp::start_pc_layer();
    lsp::Server server;
    bool write_failed = false;
    server.set_sink([&](const std::string& out) {
        if (!write_failed && !write_all(lsp::frame(out))) write_failed = true;
    });
    lsp::FrameReader reader([](char* buf, std::size_t n) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(0, buf, n);
            if (got < 0 && errno == EINTR) continue;
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
    });
    bool input_seen_to_end = false;  // the drain met the end: the next blocking read finds it
    std::string body;
    // What one frame read means: queued, answered at once, or the end
    // (-1 to go on, else the exit status once the queue is handled).
    const auto take = [&](lsp::Frame f) -> int {
        switch (f) {
            case lsp::Frame::message:
                server.enqueue(body);
                return -1;
            case lsp::Frame::no_length:
                return write_all(lsp::frame(lsp::Server::error_reply(lsp::code::parse_error, "no Content-Length"))) ? -1 : 1;
            case lsp::Frame::too_long:
                write_all(lsp::frame(lsp::Server::error_reply(lsp::code::invalid_request, "message too long")));
                std::fputs("qv-language-server: a message longer than the server takes: the input cannot be followed\n",
                           stderr);
                return 1;
            case lsp::Frame::end:
            case lsp::Frame::cut:
                return 1;
        }
        return 1;
    };
    int ending = -1;
    for (;;) {
        if (!server.queued() && ending < 0) ending = take(reader.next(body));
        // Every whole message already read, then what is waiting, without
        // waiting for more.
        for (;;) {
            while (ending < 0)
                if (const auto f = reader.next_buffered(body)) {
                    ending = take(*f);
                } else {
                    break;
                }
            if (ending >= 0 || input_seen_to_end || !input_waiting()) break;
            char chunk[65536];
            const ssize_t got = ::read(0, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                input_seen_to_end = true;
                break;
            }
            reader.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        if (!server.queued()) {
            if (ending >= 0) return ending;
            continue;
        }
        for (const std::string& out : server.handle_next())
            if (write_failed || !write_all(lsp::frame(out))) return 1;
        if (write_failed) return 1;
        if (server.exited()) return server.exit_status();
    }
}
