// The network algorithm of Mehta and Patel (1983).
//
// A table x has the log weight T(x) = sum over its columns j of log(c_j! / (x_1j! ... x_5j!)), and
// the probability exp(T(x) - A) with A = log(N! / (r_1! ... r_5!)). The columns are filled from the
// last to the first. A node of the network is the row sums that are still to be filled, and a path
// to it has the log weight of the columns filled so far as its length. A path is followed further
// only while bounds on the rest leave open whether its tables are more probable than the observed.
#include "numeric/exact_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <utility>

#include "numeric/matrix.h"

namespace durvomat {
namespace {

constexpr int max_table_rows = 5, max_table_columns = 100;

// A stage of the network holds at most this many nodes for each case in the table, and this many
// paths for each case and each unit of the largest column sum.
constexpr int nodes_per_case = 10, paths_per_case = 2;

constexpr double negligible_log_probability = -80;
constexpr double largest_log_key = 20;

// A column of the table, or the row sums of several.
using counts = std::array<int, max_table_rows>;

int total_of(const counts& x) { return std::accumulate(x.begin(), x.end(), 0); }

// The columns that hold any case; none when fewer than two do, for then the margins admit no other
// table.
scratch<counts> read_columns(const array_handle& table) {
  if (table.rows > max_table_rows || table.cols > max_table_columns) {
    err_raise(error_code::general, "input table dimension exceeded");
  }
  matrix cells = mat_from_array(table);
  for (double& cell : cells.cells()) {
    if (!val_is_number(cell)) err_raise(error_code::mixed_data, "data");
    if (cell < 0) err_raise(error_code::invalid_value, "data values");
    cell = std::trunc(cell);
  }

  scratch<int> filled;
  double total = 0, largest_sum = 0;
  for (int j = 0; j < cells.cols(); ++j) {
    const double sum = std::accumulate(cells.col(j).begin(), cells.col(j).end(), 0.0);
    if (sum > 0) filled.push_back(j);
    total += sum;
    largest_sum = std::max(largest_sum, sum);
  }
  if (filled.size() < 2) return {};
  if (total * std::max<double>(nodes_per_case, paths_per_case * largest_sum) > max_rows) {
    vec_too_long();
  }

  scratch<counts> columns;
  for (const int j : filled) {
    std::ranges::transform(cells.col(j), columns.emplace_back().begin(),
                           [](double cell) { return static_cast<int>(cell); });
  }
  return columns;
}

// Calls visit(x) for every way of taking `count` cases from rows that hold `available` between
// them, with x[0] to x[row - 1] fixed.
void each_split(const counts& rows, int available, int count, counts& x, int row,
                const auto& visit) {
  if (row == max_table_rows - 1) {
    x[row] = count;
    visit(x);
    return;
  }
  const int below = available - rows[row];
  for (x[row] = std::min(count, rows[row]); x[row] >= std::max(0, count - below); --x[row]) {
    each_split(rows, below, count - x[row], x, row + 1, visit);
  }
}

class network {
 public:
  explicit network(std::span<const counts> columns) {
    for (const counts& column : columns) {
      column_sums_.push_back(total_of(column));
      std::ranges::transform(row_sums_, column, row_sums_.begin(), std::plus());
    }
    const int total = total_of(row_sums_), largest_sum = std::ranges::max(column_sums_);
    max_nodes_ = nodes_per_case * total;
    max_paths_ = paths_per_case * largest_sum * total;
    log_key_base_ = std::log(1 + std::ranges::max(row_sums_));

    log_factorial_.assign(total + 1, 0);
    for (int i = 1; i <= total; ++i) log_factorial_[i] = log_factorial_[i - 1] + std::log(i);
    log_total_weight_ = log_weight(row_sums_);
    for (const counts& column : columns) observed_ += log_weight(column);
  }

  double p_value() {
    next_.nodes[row_sums_] = {{.length = 0, .count = 1}};
    for (int k = static_cast<int>(column_sums_.size()); k >= 2; --k) {
      const stage current = std::exchange(next_, {});
      const padding padded = pad_columns(k - 1);
      for (const auto& [rows, paths] : current.nodes) expand(rows, paths, k, padded);
    }
    return std::min(p_, 1.0);
  }

 private:
  // The paths to a node that have one length, within the tolerance.
  struct path {
    double length, count;
  };

  // The nodes with one number of columns left. Their paths are in ascending order of length.
  struct stage {
    std::map<counts, scratch<path>> nodes;
    int paths = 0;
  };

  // The first columns, each brought up to the largest of their sums by a slack row.
  struct padding {
    int columns, height, slack;
    double log_weight;  // of the ways to place the slack
  };

  // log(n! / (x_1! ... x_5!)), n being the sum of the x.
  double log_weight(const counts& x) const {
    double result = log_factorial_[total_of(x)];
    for (const int count : x) result -= log_factorial_[count];
    return result;
  }

  padding pad_columns(int k) const {
    const std::span sums = std::span(column_sums_).first(k);
    padding result{.columns = k, .height = std::ranges::max(sums), .slack = 0, .log_weight = 0};
    for (const int sum : sums) {
      result.slack += result.height - sum;
      result.log_weight += log_weight({sum, result.height - sum});
    }
    return result;
  }

  // An upper bound on the log weight of the columns still to be filled: among columns of one height
  // it is greatest when every row is spread as evenly as it can be.
  double longest_path(const counts& rows, const padding& padded) const {
    const int k = padded.columns;
    const auto spread_evenly = [&](int sum) {
      return (k - sum % k) * log_factorial_[sum / k] + sum % k * log_factorial_[sum / k + 1];
    };
    double bound = k * log_factorial_[padded.height] - spread_evenly(padded.slack);
    for (const int sum : rows) bound -= spread_evenly(sum);
    return bound - padded.log_weight;
  }

  // Fills column k of a node in every possible way.
  void expand(const counts& rows, std::span<const path> paths, int k, const padding& padded) {
    const double limit = observed_ + tolerance_;
    counts split{};
    each_split(rows, total_of(rows), column_sums_[k - 1], split, 0, [&](const counts& column) {
      err_check_interrupt();
      counts child;
      std::ranges::transform(rows, column, child.begin(), std::minus());
      // The weights of all the child's completions add up to one multinomial coefficient.
      const double step = log_weight(column), rest = log_weight(child);
      const bool last = k == 2;
      const double longest = last ? rest : longest_path(child, padded), shortest = last ? rest : 0;
      for (const path& past : paths) {
        const double length = past.length + step;
        if (length + longest <= limit) {
          const double log_probability = length + rest - log_total_weight_;
          if (log_probability < negligible_log_probability) continue;
          p_ += past.count * std::exp(log_probability);
        } else if (length + shortest <= limit) {
          insert(child, {length, past.count});
        } else {
          break;
        }
      }
    });
  }

  // The paths of a node of the next stage. Nodes that differ in the order of their rows are one.
  scratch<path>& paths_to(counts rows) {
    std::ranges::sort(rows, std::greater());
    const auto [node, is_new] = next_.nodes.try_emplace(rows);
    if (!is_new) return node->second;
    // The row sums, as the digits of one number, must fit 32 bits.
    for (int i = 0; i < max_table_rows && rows[i] > 0; ++i) {
      if (std::log(rows[i]) + i * log_key_base_ > largest_log_key) {
        err_raise(error_code::general, "Scaler reps of some node exceeds largest integer allowed.");
      }
    }
    if (std::ssize(next_.nodes) > max_nodes_) {
      err_raise(error_code::general, "key array dimension exceeded");
    }
    return node->second;
  }

  void insert(const counts& rows, const path& added) {
    scratch<path>& paths = paths_to(rows);
    const auto at = std::ranges::lower_bound(paths, added.length - tolerance_, {}, &path::length);
    if (at != paths.end() && at->length <= added.length + tolerance_) {
      at->count += added.count;
      return;
    }
    if (++next_.paths > max_paths_) err_raise(error_code::general, "stp array dimension exceeded");
    paths.insert(at, added);
  }

  const double tolerance_ = val_tolerance_eps();
  counts row_sums_{};
  scratch<int> column_sums_;
  scratch<double> log_factorial_;
  int max_nodes_ = 0, max_paths_ = 0;
  double log_key_base_ = 0;
  double log_total_weight_ = 0;  // A
  double observed_ = 0;          // T of the table
  stage next_;
  double p_ = 0;
};

}  // namespace

double xct_exact_pvalue(const array_handle& table) {
  const scratch<counts> columns = read_columns(table);
  return columns.empty() ? 1 : network(columns).p_value();
}

}  // namespace durvomat
