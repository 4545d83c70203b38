// The base protocol of the language server: each message is a header block
// of "Name: value" lines ended by an empty line, of which Content-Length
// gives the number of bytes of JSON that follow.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// The largest body taken: a longer one is refused, not read into memory.
inline constexpr std::size_t max_body = 64u << 20;

// What one read of a message gave.
enum class Frame {
    message,     // body holds the message's bytes
    no_length,   // a header block without a usable Content-Length (skipped)
    too_long,    // a Content-Length beyond max_body: the stream cannot go on
    end,         // end of input between messages
    cut,         // end of input inside a message
};

// Reads messages from a byte source: read(buf, n) gives up to n bytes, 0
// at the end of the input.
class FrameReader {
public:
    using Source = std::function<std::size_t(char*, std::size_t)>;
    explicit FrameReader(Source read) : read_(std::move(read)) {}
    // The next message, reading as long as it takes.
    Frame next(std::string& body);
    // The next message when the bytes read so far hold it whole (or hold
    // bad framing that needs no more bytes to tell); none, with nothing
    // taken, when more bytes are needed.  Never reads.
    std::optional<Frame> next_buffered(std::string& body);
    // Bytes read by the caller, taken as if the source had given them.
    void feed(std::string_view bytes);

private:
    bool fill();  // more bytes into buf_; false at the end
    bool line(std::string& out);  // a header line without its CR LF; false at the end
    Source read_;
    std::string buf_;
    std::size_t at_ = 0;
    bool eof_ = false;
    bool no_read_ = false;  // inside next_buffered: fill reads nothing
    bool starved_ = false;  // fill was asked for bytes there
};

// The message framed: the header and the body.
std::string frame(std::string_view body);

}  // namespace lsp
