/*
 * Adds names to a local table's active index and active relation lists. Both public functions hand
 * their list and their message pieces to one shared routine, which returns 1 for a name added and
 * 0 for one left out.
 */
#include "design/index_lists.h"

#include <algorithm>

#include "design/report.h"

namespace design {

namespace {

struct ListWords {
    const char* dup;     // "Index " / "Relation "
    const char* full;    // the limit message up to the table's name
    const char* refuse;  // ... up to the refused name
};

int add_active(std::vector<std::string>& list, const ltab& t, const std::string& name,
               bool report_dup, const ListWords& w) {
    // The duplicate test comes before the limit, so a name already in a full list of 32 counts as
    // a duplicate and stays silent when report_dup is off.
    if (std::find(list.begin(), list.end(), name) != list.end()) {
        if (report_dup) alert({w.dup, name, " is already specified as active."});
        return 0;
    }
    if (list.size() >= max_active) {
        alert({w.full, t.name, w.refuse, name, " as active."});
        return 0;
    }
    list.push_back(name);
    return 1;
}

}  // namespace

int add_active_index(ltab& t, const std::string& name, bool report_dup) {
    static const ListWords w{
        "Index ",
        "Maximum number of active indexes (32) already specified in local definition of DBF ",
        ".~~Refusing to specify index "};
    return add_active(t.idx, t, name, report_dup, w);
}

int add_active_rel(ltab& t, const std::string& name, bool report_dup) {
    static const ListWords w{
        "Relation ",
        "Maximum number of active relations (32) already specified in local definition of table ",
        ".~~Refusing to specify relation "};
    return add_active(t.rel, t, name, report_dup, w);
}

}  // namespace design
