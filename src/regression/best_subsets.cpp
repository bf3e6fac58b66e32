#include "regression/best_subsets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/distributions.h"
#include "regression/subset_factor.h"
#include "runtime/output.h"
#include "runtime/table.h"

namespace durvomat {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Sums of squares that differ by less than this share are equal but for rounding.
constexpr double rounding_share = 1e-12;

// A variable that leaves no more than this share of the RSS completes an exact fit.
constexpr double exact_fit_share = 2e-15;

// Exact arithmetic could not lead a search in a circle; this many rounds for each variable end
// one that rounding might.
constexpr int most_rounds_per_variable = 100;

bool clearly_below(double rss, double other) {
  return rss + rounding_share * std::abs(rss) < other;
}

struct subset {
  double rss;
  scratch<int> variables;  // ascending
};

// A variable's position, and the change in the RSS when it enters or leaves.
struct candidate {
  int position;
  double change;
};

class subset_search {
 public:
  explicit subset_search(const subset_request& request);

  void backward();
  void forward();
  void replacement();
  void stepwise();
  void exhaustive() { explore(fixed_, variables_); }

  table result() const;

 private:
  double threshold(int size) const;
  void report(std::span<const int> variables, double rss);
  void report_leading(int size) { report(factor_.leading(size), factor_.rss(size)); }
  void report_additions(int size, std::span<const candidate> additions);

  scratch<candidate> additions(int size, int begin, int end) const;
  candidate cheapest_removal(int size) const;
  bool replace_one(int size);
  int remove_weak(int size);
  void explore(int size, int end);
  std::vector<cell> table_row(const subset& found) const;

  const subset_request& request_;
  const int variables_;
  const int fixed_;    // the leading variables that are in every subset
  const int largest_;  // size that is listed
  subset_factor factor_;
  scratch<scratch<subset>> best_;  // by size, the best first
};

subset_search::subset_search(const subset_request& request)
    : request_(request),
      variables_(request.terms.count()),
      fixed_(request.options.forced() + request.terms.constant),
      largest_(std::clamp(request.observations - 1, 0,
                          std::min(request.options.size + request.terms.constant, variables_))),
      factor_(request.x, variables_, request.y, request.weights),
      best_(largest_ + 1) {
  if (factor_.rank() == 0) err_raise(error_code::insufficient_rows);
  for (int k = fixed_, end = variables_; k < std::min(end, factor_.rank());) {
    factor_.is_redundant(k) ? factor_.move(k, --end) : void(++k);
  }
  for (int size = fixed_ + 1; size <= largest_; ++size) report_leading(size);
}

// ---- The lists of the best subsets.

// The RSS that a subset must beat to be listed.
double subset_search::threshold(int size) const {
  return std::ssize(best_[size]) < request_.options.nbest ? infinity : best_[size].back().rss;
}

void subset_search::report(std::span<const int> variables, double rss) {
  const int size = static_cast<int>(variables.size());
  if (size <= fixed_ || size > largest_ || !clearly_below(rss, threshold(size))) return;
  subset found{rss, {variables.begin(), variables.end()}};
  std::ranges::sort(found.variables);
  scratch<subset>& list = best_[size];
  if (std::ranges::count(list, found.variables, &subset::variables) > 0) return;
  const auto no_better = [&](const subset& other) { return !clearly_below(other.rss, rss); };
  list.insert(std::ranges::find_if(list, no_better), std::move(found));
  if (std::ssize(list) > request_.options.nbest) list.pop_back();
}

void subset_search::report_additions(int size, std::span<const candidate> additions) {
  scratch<int> variables(size + 1);
  std::ranges::copy(factor_.leading(size), variables.begin());
  for (const candidate& added : additions) {
    variables.back() = factor_.variable_at(added.position);
    report(variables, std::max(factor_.rss(size) - added.change, factor_.rss(variables_)));
  }
}

// ---- Single moves.

// The variables at positions begin..end - 1 that can join the first `size`, the best first. One
// that gains nothing is among them: in a balanced design the best subset of a size may need it.
scratch<candidate> subset_search::additions(int size, int begin, int end) const {
  scratch<candidate> found;
  for (int position = begin; position < end; ++position) {
    const std::optional<double> gain = factor_.gain(size, position);
    if (gain && *gain >= 0) found.push_back({position, *gain});
  }
  std::ranges::sort(found, [](const candidate& a, const candidate& b) {
    return a.change != b.change ? a.change > b.change : a.position < b.position;
  });
  return found;
}

candidate subset_search::cheapest_removal(int size) const {
  candidate cheapest{size - 1, infinity};
  for (int position = fixed_; position < size; ++position) {
    const double loss = factor_.loss(size, position);
    if (loss <= cheapest.change) cheapest = {position, loss};
  }
  return cheapest;
}

// ---- The searches.

void subset_search::backward() {
  for (int size = factor_.rank(); size > fixed_ + 1; --size) {
    const int position = cheapest_removal(size).position;
    factor_.move(position, size - 1);
    for (int k = position + 1; k < size; ++k) report_leading(k);
  }
}

void subset_search::forward() {
  for (int size = fixed_; size < largest_; ++size) {
    const scratch<candidate> found = additions(size, size, variables_);
    if (found.empty()) return;
    report_additions(size, found);
    factor_.move(found[0].position, size);
  }
}

// Makes the exchange of a variable of the subset for one outside that lowers the RSS most, if any.
bool subset_search::replace_one(int size) {
  const int last = size - 1;
  double least_rss = factor_.rss(size);
  std::optional<int> leaving, entering;
  for (int position = fixed_; position < size; ++position) {
    factor_.move(fixed_, last);  // a full round restores the order
    const scratch<candidate> found = additions(last, size, variables_);
    if (found.empty() || !clearly_below(factor_.rss(last) - found[0].change, least_rss)) continue;
    least_rss = factor_.rss(last) - found[0].change;
    leaving = position;
    entering = found[0].position;
  }
  if (!leaving || !entering) return false;
  factor_.move(*leaving, last);
  factor_.move(*entering, fixed_);
  for (int k = fixed_ + 1; k <= *entering; ++k) report_leading(k);
  return true;
}

void subset_search::replacement() {
  for (int size = fixed_ + 1; size <= std::min(largest_, variables_ - 1); ++size) {
    for (int round = 0; round < most_rounds_per_variable * size && replace_one(size);) ++round;
    const scratch<candidate> found = additions(size, size, variables_);
    if (found.empty()) return;
    factor_.move(found[0].position, size);
    report_leading(size + 1);
  }
}

// Removes variables while the weakest has an F below the limit, and returns the size left.
int subset_search::remove_weak(int size) {
  while (size > fixed_ + 1 && factor_.rss(size) > 0) {
    const candidate weakest = cheapest_removal(size);
    const double f = weakest.change * (request_.observations - size) / factor_.rss(size);
    if (!(f < request_.options.f_to_remove)) break;
    factor_.move(weakest.position, --size);
    report_leading(size);
  }
  return size;
}

// Efroymson's method.
void subset_search::stepwise() {
  if (request_.observations < factor_.rank()) err_raise(error_code::all_missing);
  int size = fixed_;
  for (int round = 0; round < most_rounds_per_variable * variables_; ++round) {
    const scratch<candidate> found = additions(size, size, variables_);
    if (found.empty()) return;
    report_additions(size, found);
    const double gain = found[0].change, left = factor_.rss(size) - gain;
    if (gain == 0) return;
    const bool exact = left <= exact_fit_share * factor_.rss(size);
    const double f = exact ? infinity : gain * (request_.observations - (size + 1)) / left;
    if (f < request_.options.f_to_enter) return;
    factor_.move(found[0].position, size);
    size = remove_weak(size + 1);
    if (size >= factor_.rank()) return;
  }
}

// Branch and bound over the subsets made of the first `size` variables and any at the positions
// before `end`, none of which can beat the RSS of all of them together. The strongest variable is
// tried first, so that the branches without it have high bounds.
void subset_search::explore(int size, int end) {
  if (size >= largest_) return;
  scratch<candidate> found = additions(size, size, end);
  report_additions(size, found);
  const auto may_improve = [&] {
    for (int k = size + 2; k <= std::min(largest_, end); ++k) {
      if (clearly_below(factor_.rss(end), threshold(k))) return true;
    }
    return false;
  };
  while (!found.empty() && may_improve()) {
    factor_.move(found[0].position, size);
    explore(size + 1, end);
    factor_.move(size, --end);
    found = additions(size, size, end);
  }
}

// ---- The table.

// With P variables in the full model,  Cp = (n - P) RSS / RSS_P - (n - 2k).  Prob refers the
// partial F of the variables left out,  (Cp - k) / (P - k) + 1,  to F(P - k, n - k).
std::vector<cell> subset_search::table_row(const subset& found) const {
  const int n = request_.observations;
  const int k = static_cast<int>(found.variables.size());
  const int full = std::min(variables_, n - 1);
  const double full_rss = factor_.rss(variables_);
  value cp = val_missing_value, prob = val_missing_value;
  if (full_rss > val_tolerance_eps()) {
    cp = (n - full) * (found.rss / full_rss) - (n - 2 * k);
    prob = k == full ? 1 : prb_f_upper(full - k, n - k, (cp - k) / (full - k) + 1);
  }

  std::vector<int> columns;
  for (const int variable : std::span(found.variables).subspan(fixed_)) {
    columns.push_back(request_.terms.x_columns[variable - request_.terms.constant]);
  }
  std::ranges::sort(columns);
  std::vector<cell> row{k, found.rss, cp, prob};
  row.insert(row.end(), columns.begin(), columns.end());
  return row;
}

table subset_search::result() const {
  std::vector<cell> headings{"#vars", "RSS", "Cp", "Prob"};
  for (int size = fixed_ + 1; size <= largest_; ++size) headings.push_back(std::to_string(size));
  table listed(headings);
  listed.style.line_width = cmd_settings.line_width;
  for (const scratch<subset>& of_size : best_) {
    for (const subset& found : of_size) listed.add_row(table_row(found));
  }
  return listed;
}

struct method_entry {
  std::string_view title;
  void (subset_search::*run)();
};

// In the order of search_method.
constexpr std::array<method_entry, 5> methods{{
    {"Backward Elimination ", &subset_search::backward},
    {"Forward Selection ", &subset_search::forward},
    {"Sequential Replacement ", &subset_search::replacement},
    {"Stepwise Selection ", &subset_search::stepwise},
    {"Exhaustive Search ", &subset_search::exhaustive},
}};

}  // namespace

array_ptr reg_best_subsets(const subset_request& request) {
  const method_entry& method = methods[static_cast<int>(request.options.method)];
  subset_search search(request);
  out_putline();
  (search.*method.run)();
  if (!request.options.return_data) {
    out_puts(method.title);
    if (request.announces_constant) out_puts("with constant ");
    out_putline("and " + std::to_string(request.observations) + " observations");
  }
  return print_or_return(search.result(), request.options.return_data);
}

}  // namespace durvomat
