#include "pc/view.h"

#include <algorithm>
#include <cstdlib>

namespace pc::view {

Span fit(int n, int m, Keep keep, int prev_origin) {
    if (n <= m || m <= 0) return {};
    const bool marks = m >= 3;
    Span best{};
    // Score of a candidate: the point clear of the marks first, then all
    // of the area, then as much of it as a view between two marks holds
    // (a view at an end holds one cell more, which is no reason to jump
    // there), then the least movement.
    int best_point = -1, best_full = -1, best_area = -1, best_move = 0;
    const int area_size = keep.last < keep.first ? 0 : keep.last - keep.first + 1;
    for (int o = 0; o <= n - m; ++o) {
        Span s{o, marks && o > 0, marks && o + m < n};
        const int first = o + (s.lead ? 1 : 0), last = o + m - 1 - (s.trail ? 1 : 0);
        const int point = keep.point >= first && keep.point <= last ? 1 : 0;
        const int overlap =
            area_size == 0 ? 0 : std::max(0, std::min(last, keep.last) - std::max(first, keep.first) + 1);
        const int full = overlap == area_size ? 1 : 0;
        const int area = std::min(overlap, marks ? m - 2 : m);
        const int move = std::abs(o - prev_origin);
        bool better = point != best_point   ? point > best_point
                      : full != best_full   ? full > best_full
                      : area != best_area   ? area > best_area
                                            : move < best_move;
        if (better) {
            best = s;
            best_point = point;
            best_full = full;
            best_area = area;
            best_move = move;
        }
    }
    return best;
}

}  // namespace pc::view
