// The base protocol: messages read back whatever chunks the bytes come in,
// and bad framing (no length, a huge one, the input ending inside a
// message) gives a result, never a wait or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lsp/framing.h"

namespace {

using lsp::Frame;

// A reader over bytes handed over at most `chunk` at a time.
lsp::FrameReader reader_of(const std::string& bytes, std::size_t chunk, std::size_t& at) {
    return lsp::FrameReader([&bytes, chunk, &at](char* buf, std::size_t n) {
        const std::size_t k = std::min({n, chunk, bytes.size() - at});
        std::copy_n(bytes.data() + at, k, buf);
        at += k;
        return k;
    });
}

struct Read {
    Frame frame;
    std::string body;
    bool operator==(const Read&) const = default;
};

std::vector<Read> read_all(const std::string& bytes, std::size_t chunk) {
    std::size_t at = 0;
    lsp::FrameReader r = reader_of(bytes, chunk, at);
    std::vector<Read> got;
    for (int i = 0; i < 10; ++i) {
        std::string body;
        const Frame f = r.next(body);
        got.push_back({f, body});
        if (f == Frame::end || f == Frame::cut || f == Frame::too_long) break;
    }
    return got;
}

void PrintTo(const Read& r, std::ostream* os) { *os << static_cast<int>(r.frame) << ":" << r.body; }

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Read> want;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"two messages", lsp::frame("{\"a\":1}") + lsp::frame("[]"),
         {{Frame::message, "{\"a\":1}"}, {Frame::message, "[]"}, {Frame::end, ""}}},
        {"other headers, any case, blanks around the value",
         "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  2 \r\n\r\n{}",
         {{Frame::message, "{}"}, {Frame::end, ""}}},
        {"LF line ends", "Content-Length: 2\n\n{}", {{Frame::message, "{}"}, {Frame::end, ""}}},
        {"a body of CR LF and header-like text", lsp::frame("\r\n\r\nContent-Length: 9\r\n"),
         {{Frame::message, "\r\n\r\nContent-Length: 9\r\n"}, {Frame::end, ""}}},
        {"an empty body", lsp::frame(""), {{Frame::message, ""}, {Frame::end, ""}}},
        {"no length, then a message", "X-Other: 1\r\n\r\n" + lsp::frame("{}"),
         {{Frame::no_length, ""}, {Frame::message, "{}"}, {Frame::end, ""}}},
        {"no length, the body then read up to the next header", "X-Other: 1\r\n\r\n{}" + lsp::frame("[]"),
         {{Frame::no_length, ""}, {Frame::message, "[]"}, {Frame::end, ""}}},
        {"a length that is no number", "Content-Length: 2x\r\n\r\n",
         {{Frame::no_length, ""}, {Frame::end, ""}}},
        {"a negative length", "Content-Length: -2\r\n\r\n", {{Frame::no_length, ""}, {Frame::end, ""}}},
        {"a length beyond any body", "Content-Length: 99999999999999999999999\r\n\r\n{}",
         {{Frame::too_long, ""}}},
        {"a length beyond the limit", "Content-Length: " + std::to_string(lsp::max_body + 1) + "\r\n\r\n",
         {{Frame::too_long, ""}}},
        {"end inside the body", "Content-Length: 10\r\n\r\n{\"a\"", {{Frame::cut, ""}}},
        {"end inside the header", "Content-Len", {{Frame::cut, ""}}},
        {"end after the header", "Content-Length: 2\r\n", {{Frame::cut, ""}}},
        {"nothing", "", {{Frame::end, ""}}},
    };
    return all;
}

TEST(Framing, ReadsWhateverTheChunks) {
    for (const Case& c : cases())
        for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20})
            EXPECT_EQ(read_all(c.bytes, chunk), c.want) << c.what << ", chunks of " << chunk;
}

// The bytes handed over by the caller one at a time, each whole message
// taken as soon as its last byte is there and nothing before: the same
// messages, all but the end of the input, which only a read can tell; the
// source is never read.
TEST(Framing, BufferedMessagesWithoutReading) {
    for (const Case& c : cases()) {
        lsp::FrameReader r([](char*, std::size_t) -> std::size_t {
            ADD_FAILURE() << "read";
            return 0;
        });
        std::vector<Read> got;
        std::string body;
        for (std::size_t i = 0; i < c.bytes.size() && (got.empty() || got.back().frame != Frame::too_long); ++i) {
            r.feed(std::string_view(c.bytes).substr(i, 1));
            while (const std::optional<Frame> f = r.next_buffered(body)) {
                got.push_back({*f, body});
                if (*f == Frame::too_long) break;
            }
        }
        std::vector<Read> want = c.want;
        if (!want.empty() && (want.back().frame == Frame::end || want.back().frame == Frame::cut)) want.pop_back();
        EXPECT_EQ(got, want) << c.what;
    }
}

// A header line that never ends is not gathered without bound: it is
// taken as a line of its own once it is longer than any header.
TEST(Framing, EndlessHeaderLineIsNoMessage) {
    const std::string bytes = std::string(1 << 20, 'x') + "\r\n\r\n" + lsp::frame("{}");
    const std::vector<Read> got = read_all(bytes, 4096);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().frame, Frame::no_length);
    EXPECT_EQ(got.back().frame, Frame::end);
    EXPECT_EQ(got[got.size() - 2], (Read{Frame::message, "{}"}));
}

TEST(Framing, FrameCountsBytes) {
    EXPECT_EQ(lsp::frame("\"é\""), "Content-Length: 4\r\n\r\n\"é\"");
}

}  // namespace
