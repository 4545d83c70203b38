/*
 * Parses the bytes of a .DIC stream into a dictionary, table by table, and gives either the whole
 * dictionary or no tables at all. One reader object carries the stream, the first reason for
 * refusal and the name of the place being read, which goes into that reason. Each step returns
 * false once something is wrong, and that result is passed straight up to `read_dict`, which then
 * empties the tables.
 */
#include "design/dictionary_reader.h"

#include <algorithm>

namespace design {

namespace {

class DicReader {
public:
    DicReader(dict& d, Stream& s) : d_(d), s_(s) {}
    bool run();
    const std::string& why() const { return why_; }

private:
    bool table(DICTAB& t);
    bool six(std::array<std::string, 6>& str) {
        for (std::string& x : str)
            if (!text(x)) return false;
        return true;
    }
    bool text(std::string& out) {
        rd_str(out, s_, max_str);
        return ok();
    }
    // A count word of at most `limit`.
    bool count(std::uint16_t& n, std::size_t limit, const char* what) {
        // The limit is tested before the caller resizes its list, so a field count of 65535 is
        // refused against 512 without allocating anything.
        n = rd_word(s_);
        if (!ok()) return false;
        if (n > limit)
            return refuse(where_ + " holds " + std::to_string(n) + " " + what + ", more than " + std::to_string(limit));
        return true;
    }
    // Turns the stream's state into a refusal. A flaw is reported ahead of the end of the file,
    // and a reason already recorded keeps the result false.
    bool ok() {
        if (s_.flaw()) return refuse(std::string(s_.flaw()) + " (in " + where_ + ")");
        if (s_.eof()) return refuse("it ends inside " + where_);
        return why_.empty();
    }
    bool refuse(const std::string& why) {
        if (why_.empty()) why_ = why;
        return false;
    }

    dict& d_;
    Stream& s_;
    std::string why_;
    std::string where_ = "its signature";
};

bool DicReader::run() {
    std::array<std::uint8_t, dic_signature.size()> sig{};
    rd_bytes(sig.data(), sig.size(), s_);
    if (!ok()) return false;
    if (sig != dic_signature) return refuse("it is not a dictionary file (its first five bytes are not the signature)");
    where_ = "its table count";
    std::uint16_t n = 0;
    if (!count(n, max_dictabs, "tables")) return false;
    for (unsigned i = 0; i < n; ++i) {
        where_ = "table " + std::to_string(i + 1);
        DICTAB* t = add_dictab(d_);  // room: n is at most 128
        if (!table(*t)) return false;
    }
    // A negative result means the end of the stream, the only thing accepted here.
    if (rd_byte(s_) >= 0) return refuse("bytes follow its last table");
    return true;
}

bool DicReader::table(DICTAB& t) {
    for (std::string* x : {&t.name, &t.str1, &t.str2, &t.str3, &t.str4, &t.str5})
        if (!text(*x)) return false;
    t.w1 = rd_word(s_);
    std::uint16_t n = 0;
    if (!count(n, max_fields, "fields")) return false;
    t.fields.resize(n);
    // Stored from the last field to the first.
    for (std::size_t i = n; i-- > 0;) {
        dfield& f = t.fields[i];
        if (!text(f.name)) return false;
        // These three reads are not checked one by one; a file that ends here is caught by the
        // `ok` call inside the next `text`.
        f.type = static_cast<char>(rd_byte(s_));
        f.width = rd_word(s_);
        f.dec = rd_word(s_);
        for (std::string& x : f.s)
            if (!text(x)) return false;
    }
    if (!count(n, max_dindex, "indexes")) return false;
    t.indexes.resize(n);
    for (dindex& r : t.indexes)
        if (!six(r.str)) return false;
    if (!count(n, max_dindex, "relations")) return false;
    t.relations.resize(n);
    for (drel& r : t.relations)
        if (!six(r.str)) return false;
    return true;
}

}  // namespace

int read_dict(dict& d, Stream& in, std::string* refusal) {
    d.tables.clear();
    DicReader r(d, in);
    if (!r.run()) {
        d.tables.clear();
        if (refusal) *refusal = r.why().empty() ? "it cannot be read" : r.why();
        return 0;
    }
    if (refusal) refusal->clear();
    return 1;
}

}  // namespace design
