/*
 * Splits an incoming byte stream into messages framed by Content-Length, and puts the same kind of
 * header on outgoing bodies. Bytes arrive through fill() or feed() and gather in buf_, where at_
 * marks how far they are consumed; line() takes header lines from there, and next() then takes the
 * body. next_buffered() runs the same parser with reading switched off and puts at_ back when the
 * bytes run out.
 */
#include "lsp/framing.h"

#include <cctype>
#include <charconv>

namespace lsp {

namespace {

// A header line's name compared without regard to case, as HTTP's are.
bool is_name(std::string_view line, std::string_view name) {
    // The size test comes first, so that the index of the colon is in range. The colon must follow
    // the name directly.
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

}  // namespace

bool FrameReader::fill() {
    // Tested before no_read_, so that after the end of input next_buffered() reports end or cut
    // and does not ask for more bytes.
    if (eof_) return false;
    if (no_read_) {
        starved_ = true;
        return false;
    }
    // Only a real read drops consumed bytes. With no_read_ set the function has already returned,
    // so the position next_buffered() saved still fits buf_.
    if (at_ > 0) {
        buf_.erase(0, at_);
        at_ = 0;
    }
    char chunk[65536];
    const std::size_t n = read_(chunk, sizeof chunk);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    buf_.append(chunk, n);
    return true;
}

bool FrameReader::line(std::string& out) {
    for (;;) {
        const std::size_t nl = buf_.find('\n', at_);
        if (nl != std::string::npos) {
            out.assign(buf_, at_, nl - at_);
            if (!out.empty() && out.back() == '\r') out.pop_back();
            at_ = nl + 1;
            return true;
        }
        // A header line is short: one that never ends is no header.
        if (buf_.size() - at_ > 8192) {
            out.assign(buf_, at_, std::string::npos);
            at_ = buf_.size();
            return true;
        }
        if (!fill()) return false;
    }
}

Frame FrameReader::next(std::string& body) {
    body.clear();
    std::string l;
    bool any = false;
    bool have_length = false;
    bool bad_length = false;
    unsigned long long length = 0;
    for (;;) {
        if (!line(l)) return any || at_ < buf_.size() ? Frame::cut : Frame::end;
        if (l.empty()) {
            if (!any) continue;  // blank lines between messages
            break;
        }
        any = true;
        // After a message without its length, that message's body comes
        // first on the line of the next one's header: the reading goes on
        // from that header.
        if (const std::size_t at = l.find("Content-Length:"); at != std::string::npos && at > 0) {
            l.erase(0, at);
            have_length = bad_length = false;
        }
        if (!is_name(l, "Content-Length")) continue;
        std::string_view v(l);
        v.remove_prefix(15);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), length);
        // from_chars leaves length unchanged on overflow, so a value just past the limit is set to
        // make the result too_long, not no_length.
        if (ec == std::errc::result_out_of_range) {
            bad_length = false;
            have_length = true;
            length = max_body + 1ull;
        } else {
            // The whole value must be a number: "12x" stops at the x and counts as bad.
            have_length = ec == std::errc{} && end == v.data() + v.size() && !v.empty();
            bad_length = !have_length;
        }
    }
    if (!have_length || bad_length) return Frame::no_length;
    if (length > max_body) return Frame::too_long;
    const auto n = static_cast<std::size_t>(length);
    // fill() may move at_ to 0, but the difference, the count of unread bytes, stays right.
    while (buf_.size() - at_ < n)
        if (!fill()) return Frame::cut;
    body.assign(buf_, at_, n);
    at_ += n;
    return Frame::message;
}

std::optional<Frame> FrameReader::next_buffered(std::string& body) {
    const std::size_t start = at_;
    no_read_ = true;
    starved_ = false;
    const Frame f = next(body);
    no_read_ = false;
    if (!starved_) return f;
    at_ = start;
    body.clear();
    return std::nullopt;
}

void FrameReader::feed(std::string_view bytes) {
    if (at_ > 0) {
        buf_.erase(0, at_);
        at_ = 0;
    }
    buf_.append(bytes);
}

std::string frame(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

}  // namespace lsp
