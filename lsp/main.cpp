// qv-language-server: QVflow's messages as an editor's diagnostics, over
// the language server protocol on standard input and output.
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

}  // namespace

int main(int argc, char** argv) {
    lsp::read_command_line(argc, argv);
    // A client gone away ends the server through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    lsp::start_pc_layer();
    lsp::Server server(lsp::check_file);
    lsp::FrameReader reader([](char* buf, std::size_t n) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(0, buf, n);
            if (got < 0 && errno == EINTR) continue;
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
    });
    std::string body;
    for (;;) {
        const lsp::Frame f = reader.next(body);
        if (f == lsp::Frame::end || f == lsp::Frame::cut) break;
        if (f == lsp::Frame::too_long) {
            write_all(lsp::frame(lsp::Server::error_reply(lsp::code::invalid_request, "message too long")));
            std::fputs("qv-language-server: a message longer than the server takes: the input cannot be followed\n",
                       stderr);
            return 1;
        }
        if (f == lsp::Frame::no_length) {
            if (!write_all(lsp::frame(lsp::Server::error_reply(lsp::code::parse_error, "no Content-Length"))))
                return 1;
            continue;
        }
        for (const std::string& out : server.handle(body))
            if (!write_all(lsp::frame(out))) return 1;
        if (server.exited()) return server.exit_status();
    }
    return 1;
}
