// The directory index: the names of a host directory by their upper-case
// form, so that the case-insensitive lookup of a name does not read the
// whole directory on every call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc::detail {

// The host name in `dir` that `name` means: the exact name if it exists,
// else the first name in sorted order equal to it without regard to case.
std::optional<std::string> find_name(const std::string& dir, const std::string& name);

// Every host name in `dir` equal to `name` without regard to case, sorted
// byte for byte (empty when there is none).
std::vector<std::string> case_matches(const std::string& dir, const std::string& name);

// Host names that are no DOS names (longer than 8.3, blanks, two dots,
// bytes DOS cannot hold) are given aliases NAME~N.EXT, one per host name
// and directory, kept for the run (until clear_aliases): a name removed
// and made again gets its alias back, and no alias is given twice in a
// directory or takes the DOS name of an entry there.  Within a directory
// the names are given their numbers in sorted order, as they are first met.

// The DOS name a host entry of `dir` is shown as: its upper-case form when
// it is a DOS name, else its alias; empty for a hidden (dot) name.
std::string shown_name(const std::string& dir, const std::string& host_name);
// The host name an alias of `dir` stands for (compared in upper case).
std::optional<std::string> alias_host(const std::string& dir, const std::string& name);
// Forgets every alias.
void clear_aliases();

// One change the layer makes to a directory: taken before the change, it
// knows whether that directory's index was current; after the change the
// index is updated and re-stamped, or dropped when it was not current.
class DirChange {
public:
    explicit DirChange(const std::string& host_path);
    void done(bool added);
    // A rename's two changes, made by one host call: a directory they share
    // is stamped once after it.
    static void renamed(DirChange& gone, DirChange& added);

private:
    void apply(bool added);
    std::string dir_, name_;
    bool current_ = false;
};

// Forgets every index.
void clear_dir_indexes();

// For tests: the directory times are taken as a host that keeps them to
// `tick_ns` nanoseconds (at most 1 s) would give them, and an index settles
// one tick after the change; 0 takes them as the host keeps them again.
void coarse_dir_times(std::int64_t tick_ns);

// One DOS service call, from its start to its end (scopes nest; the
// outermost one counts).  Within a call, each directory's stamp is read
// from the host once, and again only after a change the layer makes to
// it: the lookups and checks of one call share that reading.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

}  // namespace pc::detail
