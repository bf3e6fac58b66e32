#pragma once

namespace durvomat {

struct search_result {
  bool found;
  int position;  // of the equal entry; else of the last smaller one, 0 when there is none
};

// Binary search over the positions 1..n; `compare(position)` gives the sign of that entry relative
// to the key. The first probe is at n, so a table built from ascending input costs one comparison
// an entry. The order of the probes also decides what an ambiguous abbreviation means.
constexpr search_result srt_bsearch(int n, auto compare) {
  int low = 1, high = n;
  for (int probe = n; low <= high; probe = (low + high) / 2) {
    const int order = compare(probe);
    if (order == 0) return {true, probe};
    if (order < 0) {
      low = probe + 1;
    } else {
      high = probe - 1;
    }
  }
  return {false, high};
}

}  // namespace durvomat
