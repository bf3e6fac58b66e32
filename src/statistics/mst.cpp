// mst: the minimum spanning tree of a matrix of distances, and its single-linkage dendrogram.
// Objects count from 0 here, and from 1 in what the user sees.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <utility>

#include "runtime/arguments.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "statistics/commands.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

// Only the triangle below the diagonal is read.
void check_distances(const array_handle& data) {
  require_columns(data.cols, 2);
  if (data.cols != data.rows) err_raise(error_code::general, "Matrix is not symmetric");
  for (int j = 1; j < data.cols; ++j) {
    const scratch<value> column = arr_column(data, j);
    if (!std::ranges::all_of(std::span(column).subspan(j), val_is_number)) {
      err_raise(error_code::insufficient_rows);
    }
  }
}

// ---- The tree.

struct edge {
  int parent, child;
  double length;
};

// Prim's algorithm from the first object; entry v is the edge into object v, and entry 0 is unused.
// Ties keep the earlier parent and the lower-numbered candidate.
scratch<edge> spanning_tree(const array_handle& data) {
  scratch<edge> into(data.rows, {0, 0, val_code_base});
  scratch<int> outside(data.rows - 1);
  std::iota(outside.begin(), outside.end(), 1);
  for (int u = 0; !outside.empty();) {
    for (const int v : outside) {
      const double distance = arr_get(data, std::max(u, v) + 1, std::min(u, v) + 1);
      if (distance < into[v].length) into[v] = {u, v, distance};
    }
    const auto nearest =
        std::ranges::min_element(outside, {}, [&](int v) { return into[v].length; });
    u = *nearest;
    outside.erase(nearest);
  }
  return into;
}

// The edges as a depth-first walk meets them, lower-numbered children first.
scratch<edge> depth_first(const scratch<edge>& into) {
  scratch<edge> walk, pending;
  const auto push_children = [&](int parent) {
    for (auto v = into.size() - 1; v > 0; --v) {
      if (into[v].parent == parent) pending.push_back(into[v]);
    }
  };
  for (push_children(0); !pending.empty(); push_children(walk.back().child)) {
    walk.push_back(pending.back());
    pending.pop_back();
  }
  return walk;
}

// Shortest first; lengths that compare equal keep their order. The comparison tolerance is absolute
// below 1, so small lengths are compared as fractions of the longest.
scratch<edge> by_length(const scratch<edge>& edges) {
  double longest = 0;
  for (const edge& e : edges) longest = std::max(longest, std::abs(e.length));
  const double unit = longest > 0 ? std::min(longest, 1.0) : 1;
  scratch<value> keys;
  for (const edge& e : edges) keys.push_back(e.length / unit);
  scratch<edge> sorted;
  for (const int position : srt_order(keys)) sorted.push_back(edges[position - 1]);
  return sorted;
}

// ---- The dendrogram.

constexpr int label_width = 10;
constexpr int columns_per_join = 2;
constexpr int none = -1;

struct mst_node {
  int upper = none, lower = none;  // the two nodes that it joins
  int x = 0;                       // its column, from 1; 0 for an object
  int lines = 1;                   // that it and its branches take up
  int top = 0, y = 0;              // the first of those lines, and its own

  bool is_object() const { return upper == none; }
};

// The n objects, then a node for each edge; so a node follows its branches, and the root is last.
// A joint of two objects stands right of the joint made before it, so that clusters formed apart
// also stand apart; any other joint stands right of its branches.
scratch<mst_node> join_clusters(const scratch<edge>& edges) {
  scratch<mst_node> nodes(edges.size() + 1);
  scratch<int> cluster_of =
      indices_below(static_cast<int>(nodes.size()));  // each object's outermost node so far
  for (const edge& e : edges) {
    int a = cluster_of[e.parent], b = cluster_of[e.child];
    if (nodes[a].is_object() && !nodes[b].is_object()) std::swap(a, b);
    const bool two_objects = nodes[a].is_object();
    const int gap = two_objects ? 1 : 0;  // two objects have their joint between them
    const int x = two_objects ? nodes.back().x : std::max(nodes[a].x, nodes[b].x);
    for (int& cluster : cluster_of) {
      if (cluster == a || cluster == b) cluster = static_cast<int>(nodes.size());
    }
    nodes.push_back({.upper = a,
                     .lower = b,
                     .x = x + columns_per_join,
                     .lines = nodes[a].lines + gap + nodes[b].lines});
  }
  return nodes;
}

void assign_lines(scratch<mst_node>& nodes) {
  for (auto node = nodes.rbegin(); !node->is_object(); ++node) {
    nodes[node->upper].top = node->top;
    nodes[node->lower].top = node->top + node->lines - nodes[node->lower].lines;
  }
  for (mst_node& node : nodes) {
    node.y = node.is_object() ? node.top : std::midpoint(nodes[node.upper].y, nodes[node.lower].y);
  }
}

// The picture, line after line, each as wide as the root's column.
scratch<char> draw(const scratch<mst_node>& nodes) {
  const std::size_t width = nodes.back().x;
  scratch<char> grid(width * nodes.back().lines, ' ');
  const auto at = [&](int x, int y) -> char& { return grid[y * width + x - 1]; };
  for (const mst_node& node : nodes) {
    if (node.is_object()) continue;
    const mst_node &upper = nodes[node.upper], &lower = nodes[node.lower];
    for (int x = upper.x + 1; x < node.x; ++x) at(x, upper.y) = glyph::level;
    for (int x = lower.x + 1; x < node.x; ++x) at(x, lower.y) = glyph::level;
    for (int y = upper.y + 1; y < lower.y; ++y) at(node.x, y) = glyph::upright;
    at(node.x, upper.y) = glyph::top_right;
    at(node.x, lower.y) = glyph::bottom_right;
    at(node.x, node.y) = glyph::left_tee;
  }
  return grid;
}

void print_dendrogram(const scratch<edge>& edges, std::span<const value> labels) {
  scratch<mst_node> nodes = join_clusters(edges);
  assign_lines(nodes);
  const scratch<char> grid = draw(nodes);
  const std::size_t width = nodes.back().x;

  scratch<int> object_on(nodes.back().lines, none);
  for (int v = 0; nodes[v].is_object(); ++v) object_on[nodes[v].y] = v;
  for (std::size_t y = 0; y < object_on.size(); ++y) {
    if (const int v = object_on[y]; v == none) {
      out_spaces(label_width);
    } else {
      out_double(v < std::ssize(labels) ? labels[v] : v + 1,
                 {.width = label_width, .max_length = label_width, .side = justify::left});
    }
    out_putline(std::string_view(&grid[y * width], width));
  }
}

}  // namespace

array_ptr mst_cmd(const array_handle& data) {
  const bool return_edges = arg_switch("data");
  arg_end();
  check_distances(data);
  const scratch<edge> edges = by_length(depth_first(spanning_tree(data)));
  if (!return_edges) {
    print_dendrogram(edges, arr_column_labels(data));
    return nullptr;
  }
  table result = table::blank(0, 3);
  for (const edge& e : edges) result.add_row({e.parent + 1, e.child + 1, e.length});
  return result.to_array();
}

}  // namespace durvomat
