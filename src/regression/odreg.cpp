// odreg and bodreg: ordinal regression with proportional odds, and the best subsets of its
// variables. With a constant theta_d for the boundary above each level d but the last,
//   P(y <= level d) = 1 / (1 + exp(-(theta_d + x'beta))).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "numeric/lu.h"
#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/diagnostics.h"
#include "regression/frame.h"
#include "regression/newton.h"
#include "regression/selection.h"
#include "runtime/arguments.h"
#include "store/selection.h"
#include "store/sorting.h"

namespace durvomat {
namespace {

constexpr int fewest_listed_categories = 3;
constexpr int most_levels = 500;
constexpr double largest_limit_exponent = 20;
constexpr int table_line_width = 80;

// In select mode `prob` and `fit` keep their defaults, because read_options reads them only for an
// ordinary fit.
struct odreg_options {
  model_terms terms{.constant = false};  // the boundaries bring their own constants
  std::vector<value> categories;
  int weights = 0;
  double lambda = 0;
  int max_iterations = 0;
  bool prob = false;
  fit_options fit;
  selection_options selection;
};

odreg_options read_options(const array_handle& data, model_mode mode) {
  require_two_rows(data);
  odreg_options options;
  // By default the last column is the response and all before it are x columns: with five columns,
  // x is 1 to 4 and y is 5.
  options.terms.x_columns =
      arg_int_list("xcolumns", at_most(data.cols), 1, data.cols, one_to(data.cols - 1));
  options.categories = arg_value_list("category", any_count);
  if (!options.categories.empty() && options.categories.size() < fewest_listed_categories) {
    err_raise(error_code::general, "The number of response categories is fewer than three");
  }
  options.terms.y_column = arg_column("ycolumn", data, data.cols);
  options.weights = arg_column("weights", data, no_column);
  // A negative lambda is taken as 0, which means undamped steps until one is rejected.
  options.lambda = std::max(reg_read_lambda(), 0.0);
  options.max_iterations = arg_iterations("maxnit");
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, options.terms.x_count());
  } else {
    options.prob = arg_switch("prob");
    if (options.prob && !options.weights) err_raise(error_code::must_specify, "weights");
    options.fit.read_missing();
    options.fit.read_data();
    options.fit.read_residual();
    options.fit.read_confidence();
    options.fit.read_collinearity(data);
    options.fit.read_influence(options.max_iterations);
    options.fit.read_test(options.terms);
  }
  arg_end();
  options.fit.check_one_result("data, residual and influence");
  // The reordering comes before any data is gathered, so that the columns of x, the slopes and the
  // terms handed to reg_select share one order.
  if (mode == model_mode::select) reg_forced_first(options.terms.x_columns, options.selection);
  return options;
}

// ---- The data.

array_ptr rows_in_categories(const array_handle& data, const odreg_options& options) {
  const scratch<value> y = arr_column(data, options.terms.y_column);
  row_mask listed(data.rows, false);
  for (const value category : options.categories) {
    if (std::ranges::find(y, category) == y.end()) {
      err_raise(error_code::general, "Invalid category number in categ");
    }
    for (int i = 0; i < data.rows; ++i) listed[i] |= y[i] == category;
  }
  return arr_subset(data, one_to(data.cols), listed);
}

// The coefficient vector holds the boundaries first, then one slope for each column of x,
// indicators included. With four levels and two x columns there are 3 boundaries and 5
// coefficients, and the first slope is at index 3. Levels count from 0 here, although of_row
// counts from 1.
struct ordinal_data : model_data {
  levels response;
  scratch<double> level_weights;

  // Column 0 of `required` is the response and column 1 the weight, in the order in which gather
  // lists them.
  std::span<const double> weights() const { return required.col(1); }
  double total_weight() const { return vec_sum(level_weights); }
  int level_of(int i) const { return response.of_row[i] - 1; }
  int boundaries() const { return response.size() - 1; }
  int coefficients() const { return boundaries() + x.cols(); }
};

// Takes y apart from the data, so that prepare can pass a copy with some responses blanked. Both
// required vectors end up copied in the model, so y may be changed afterwards.
ordinal_data gather(const array_handle& data, const odreg_options& options,
                    std::span<const value> y) {
  ordinal_data cases{reg_model_data(data, options.terms, options.fit.missing,
                                    {y, arr_column_or(data, options.weights, 1)})};
  // Indicator columns do not count here; the rows must outnumber the x columns alone.
  if (cases.n() <= options.terms.x_count()) err_raise(error_code::insufficient_rows);
  cases.response = vec_levels(cases.required.col(0));
  cases.level_weights.resize(cases.response.size());
  for (int i = 0; i < cases.n(); ++i) {
    if (cases.weights()[i] < 0) err_raise(error_code::general, "Invalid negative weight values");
    cases.level_weights[cases.level_of(i)] += cases.weights()[i];
  }
  return cases;
}

// A level without any weight would make two boundaries coincide, so its rows are left out.
ordinal_data prepare(const array_handle& data, const odreg_options& options) {
  scratch<value> y = arr_column(data, options.terms.y_column);
  ordinal_data cases = gather(data, options, y);
  if (std::ranges::count(cases.level_weights, 0.0) > 0) {
    for (int i = 0; i < cases.n(); ++i) {
      // A missing response makes the second gather drop the row. The levels are then numbered anew
      // without a hole: level weights 5, 0, 4 leave two levels, 0 and 1. Column means and
      // indicators are also worked out again from the remaining rows.
      if (cases.level_weights[cases.level_of(i)] == 0) y[cases.rows[i] - 1] = val_missing_value;
    }
    cases = gather(data, options, y);
  }
  // Checked last, because dropping weightless levels can lower the number of categories.
  reg_require_categories(cases.response.size(), most_levels);
  return cases;
}

// ---- The model.

// The distribution of the response in one row at a time; levels count from 0.
class response_distribution {
 public:
  // theta_ is a view of b, so b must outlive this object. The arrays have one element for each
  // level; the last of up_to_ stays 1 and of above_ stays 0, since go_to_row stops at the last
  // boundary. Likewise the first and last gaps_ stay 1, which lets at() treat the top level
  // without a special case.
  response_distribution(const ordinal_data& cases, std::span<const double> b)
      : theta_(b.first(cases.boundaries())),
        predictors_(arr_mul_vec(cases.x, b.subspan(theta_.size()))),
        gaps_(theta_.size() + 1, 1.0),
        up_to_(gaps_.size(), 1.0),
        above_(gaps_.size(), 0.0) {
    for (std::size_t k = 1; k < theta_.size(); ++k) {
      // 1 - exp(theta_(k-1) - theta_k), through expm1 because two close constants would lose their
      // digits in the subtraction. Constants -1 and 1 give 1 - exp(-2) = 0.865.
      gaps_[k] = -std::expm1(theta_[k - 1] - theta_[k]);
    }
  }

  // Must be called before up_to, above or at, which describe the row of the latest call.
  void go_to_row(int i) {
    for (std::size_t d = 0; d < theta_.size(); ++d) {
      const double eta = theta_[d] + predictors_[i];
      // The negative absolute value keeps the exponential at 1 or less, so it cannot overflow. The
      // smaller probability is formed as a product, not as 1 - likelier: at eta = 40 it is about
      // 4e-18, where the subtraction would give 0.
      const double odds = std::exp(-std::abs(eta));
      const double likelier = 1 / (1 + odds), rarer = odds * likelier;
      up_to_[d] = eta >= 0 ? likelier : rarer;
      above_[d] = eta >= 0 ? rarer : likelier;
    }
  }

  // P_k = P(y <= level k), and Q_k = 1 - P_k.
  double up_to(int k) const { return up_to_[k]; }
  double above(int k) const { return above_[k]; }

  // P_k - P_(k-1), as the product P_k Q_(k-1) (1 - exp(theta_(k-1) - theta_k)), which keeps its
  // digits in both tails. It is negative when the constants are out of order.
  double at(int k) const { return k == 0 ? up_to_[0] : up_to_[k] * above_[k - 1] * gaps_[k]; }

 private:
  std::span<const double> theta_;
  scratch<double> predictors_, gaps_, up_to_, above_;
};

// The likelihood is a product of binomial terms, "y <= level d, given that y <= level d + 1". With
// p = P_(d+1) - P_d and the vector a that holds Q_d for theta_d, -Q_(d+1) for theta_(d+1) and p x
// for beta, term d adds  w P_(d+1) (P_d / p) a a'  to the expected information. To the score it
// adds  w a  when y <= level d, and  -w (P_d / p) a  when y is level d + 1.
likelihood_point evaluate(const ordinal_data& cases, std::span<const double> weights,
                          std::span<const double> b) {
  const int boundaries = cases.boundaries(), p = cases.x.cols(), q = cases.coefficients();
  likelihood_point sums{0, scratch<double>(q), matrix(q, q)};
  matrix& information = sums.information;
  scratch<double> slope_scores(cases.n()), slope_weights(cases.n()), mixed(boundaries);
  response_distribution y(cases, b);

  for (int i = 0; i < cases.n(); ++i) {
    // Besides saving time, this keeps 0 * log(0), which is not a number, out of the sum.
    // slopes_without relies on it to leave a row out.
    if (weights[i] == 0) continue;
    err_check_interrupt();
    y.go_to_row(i);
    const int level = cases.level_of(i);
    // Constants out of order can make the probability negative. It then counts as 0, the sum
    // becomes -infinity, and the Newton loop rejects the point.
    sums.log_likelihood += weights[i] * std::log(std::max(y.at(level), 0.0));
    std::ranges::fill(mixed, 0.0);
    for (int d = 0; d < boundaries; ++d) {
      const double next = y.at(d + 1);
      // `next` is a divisor below. The term is dropped when the product is zero, negative or too
      // small for full precision; the negated comparison also catches a value that is not a
      // number.
      if (!(next * y.up_to(d) >= std::numeric_limits<double>::min())) continue;
      const double odds = y.up_to(d) / next;
      // With four levels and a row at level 1, term 0 gets -odds and terms 1 and 2 get 1. A row at
      // level 3 gets 0 from terms 0 and 1, and -odds from term 2.
      const double score = weights[i] * (level <= d ? 1 : level == d + 1 ? -odds : 0);
      const auto product = [&](double u, double v) {
        // odds is multiplied by u first: for u = next that gives P_d back, whereas next * next
        // could underflow to 0 when the level is very unlikely.
        return weights[i] * y.up_to(d + 1) * (odds * u) * v;
      };
      const double lower = y.above(d), upper = -y.above(d + 1);
      slope_scores[i] += score * next;
      slope_weights[i] += product(next, next);
      sums.score[d] += score * lower;
      information(d, d) += product(lower, lower);
      mixed[d] += product(lower, next);
      // The top level has no constant of its own. Index d + 1 would be the first slope in the
      // score and lie past the end of `mixed`.
      if (d + 1 == boundaries) break;
      sums.score[d + 1] += score * upper;
      information(d, d + 1) += product(lower, upper);
      information(d + 1, d + 1) += product(upper, upper);
      mixed[d + 1] += product(upper, next);
    }
    for (int j = 0; j < p; ++j) {
      // Fills the block between constants and slopes, in the slope columns and the constants'
      // rows, as only the upper triangle is needed.
      vec_add_scaled(information.col(boundaries + j).first(boundaries), cases.x(i, j), mixed);
    }
  }

  // The slope parts were gathered as one number for each row, so a single product with x finishes
  // them, and the work for each level does not grow with the square of the columns.
  std::ranges::copy(arr_tmul_vec(cases.x, slope_scores), sums.score.begin() + boundaries);
  const matrix slopes = reg_weighted_crossprod(cases.x, slope_weights);
  for (int j = 0; j < p; ++j) {
    std::ranges::copy(slopes.col(j), information.col(boundaries + j).begin() + boundaries);
  }
  return sums;
}

// ---- The fit.

// The constants start at S_d / (sum of all S - S_d), for the cumulative weights S.
scratch<double> start_values(const ordinal_data& cases) {
  scratch<double> up_to = cases.level_weights;
  std::partial_sum(up_to.begin(), up_to.end(), up_to.begin());
  const double sum = vec_sum(up_to);
  scratch<double> b(cases.coefficients());
  for (int d = 0; d < cases.boundaries(); ++d) b[d] = up_to[d] / (sum - up_to[d]);
  return b;
}

// The errors of mat_inverse, which name a row of the table.
singular_handler blame_coefficient(const ordinal_data& cases) {
  return [&cases](int position) {
    const int j = position - 1 - cases.boundaries();
    if (j >= 0 && std::ranges::count(cases.x.col(j), 0.0) == cases.n()) {
      mat_raise_zero_row(position);
    }
    err_raise(error_code::singular_variable, position);
  };
}

struct ordinal_fit {
  newton_state state;
  estimates reported;  // without the indicator columns

  // Uses the accepted point, because state.log_likelihood may belong to a step that was rejected.
  double deviance() const { return -2 * state.accepted.log_likelihood; }
};

// Fisher's scoring. The covariance is the inverse of the information that gave the last step.
ordinal_fit fit_model(const odreg_options& options, const ordinal_data& cases) {
  matrix information;
  newton_policy policy = reg_relative_policy();
  // The first iteration evaluates the start values and steps only afterwards, when lambda has
  // already fallen: a lambda of 1 gives a first step damped by 0.25.
  policy.timing = step_timing::closes_iteration;
  policy.first_test = 2;
  policy.singular = blame_coefficient(cases);
  policy.trace = [&](const newton_state& stepped) {
    // The converging iteration is not traced, so this keeps the information from the iteration
    // before it. As first_test is 2, at least one trace has run by the time a fit converges.
    information = stepped.accepted.information;
    out_iter_trace(stepped.b, -2 * stepped.accepted.log_likelihood);
  };
  const auto model = [&](std::span<const double> b) { return evaluate(cases, cases.weights(), b); };

  newton_state state{.b = start_values(cases), .lambda = options.lambda};
  reg_maximise(state, model, policy, options.max_iterations);
  // Inverted with the indicator columns still in, so that the reported covariance allows for them;
  // block drops them afterwards. state.b is copied here, before state is moved away.
  const estimates all{state.b, reg_invert_information(std::move(information), policy.singular)};
  return {std::move(state), all.block(0, cases.boundaries() + options.terms.x_count())};
}

// The slopes after that many plain scoring steps without one row.
scratch<double> slopes_without(int row, const ordinal_data& cases, const ordinal_fit& fit,
                               int steps) {
  // The row stays in the cases with weight 0, so the levels and the order of the coefficients
  // remain those of the full fit. The steps start from its coefficients and are neither damped nor
  // judged.
  scratch<double> weights(cases.weights().begin(), cases.weights().end());
  weights[row] = 0;
  scratch<double> b = fit.state.b;
  for (int step = 0; step < steps; ++step) {
    const likelihood_point at = evaluate(cases, weights, b);
    vec_add_scaled(b, 1, arr_mul_vec(reg_invert_information(at.information), at.score));
    out_iter_trace(b, fit.deviance());
  }
  return {b.begin() + cases.boundaries(), b.end()};
}

// ---- The results.

array_ptr level_probabilities(const ordinal_data& cases, const ordinal_fit& fit) {
  // Uses accepted_b, not b: when the iterations run out, b is one step further on and has not been
  // evaluated, so its constants might be out of order.
  response_distribution y(cases, fit.state.accepted_b);
  matrix figures(cases.n(), cases.response.size());
  for (int i = 0; i < cases.n(); ++i) {
    y.go_to_row(i);
    for (int k = 0; k < figures.cols(); ++k) figures(i, k) = y.at(k);
  }
  return reg_on_data_rows(figures, cases.rows, cases.data_rows);
}

table make_table(const odreg_options& options, std::span<const value> labels,
                 const ordinal_data& cases, const ordinal_fit& fit) {
  std::vector<coefficient_name> names;
  for (int d = 0; d < cases.boundaries(); ++d) {
    names.push_back({0, labelled("Const ", cases.response.values[d])});
  }
  std::ranges::copy(reg_coefficient_names(options.terms, labels), std::back_inserter(names));
  coefficient_table columns(std::move(names), options.fit.shows_names(labels), fit.reported);
  ratio_columns odds = reg_ratio_columns("Odds", options.fit.confidence);
  odds.largest_limit_exponent = largest_limit_exponent;
  columns.add_ratios(odds);

  // With prob, two x columns and four levels give 2 * (3 - 1) = 4. Otherwise a total weight of 100
  // and 5 coefficients give 95. Indicator columns count in both.
  const double df = options.prob ? cases.x.cols() * (cases.boundaries() - 1)
                                 : cases.total_weight() - cases.coefficients();
  const int iterations = fit.state.iteration;
  // Both forms have five cells, so the deviance is in column 3 and the iterations in column 5
  // whether or not the table is printed.
  std::vector<cell> summary{df, {}, fit.deviance(), {}, iterations};
  if (options.fit.prints_table()) {
    summary = {labelled("df:", df), "-2LogL:", fit.deviance(), "#iter:", iterations};
  }
  // These cells keep their columns whether or not one of those holds the names.
  table result = columns.finish({});
  for (int j = 0; const cell c : summary) result.put(result.rows(), ++j, c);

  if (options.terms.x_count() > 0) {
    std::vector<int>& separators = result.style.row_separators;
    // Counts the header row and the constants, to set the constants apart from the slopes: with
    // three boundaries the separator is 4. Inserting at the second place needs a separator to be
    // there already.
    separators.insert(separators.begin() + 1, 1 + cases.boundaries());
  }
  result.style.line_width = table_line_width;
  result.style.header_row = result.style.summary_row = true;
  return result;
}

}  // namespace

array_ptr odreg_cmd(const array_handle& data, model_mode mode) {
  const odreg_options options = read_options(data, mode);
  const model_terms& terms = options.terms;
  // The subset is a temporary that ends with this statement; the cases keep copies of its values,
  // and their data_rows is its number of rows.
  const ordinal_data cases = options.categories.empty()
                                 ? prepare(data, options)
                                 : prepare(*rows_in_categories(data, options), options);
  const ordinal_fit fit = fit_model(options, cases);
  // The constants come first, so the slopes start at that offset. Selection and influence work on
  // the slopes alone, while the table and the final result use all reported coefficients.
  const estimates slopes = fit.reported.block(cases.boundaries(), terms.x_count());
  if (mode == model_mode::select) {
    return reg_select(options.selection, terms, slopes, cases.total_weight());
  }

  const scratch<value> labels = arr_column_labels(data);
  array_ptr requested;
  if (options.fit.residual) requested = level_probabilities(cases, fit);
  if (options.fit.influence) {
    const auto refit = [&](int i) { return slopes_without(i, cases, fit, options.fit.influence); };
    requested = reg_influence(slopes, refit, cases.rows, cases.data_rows, terms.x_columns, labels);
  }
  const table coefficients = make_table(options, labels, cases, fit);
  reg_print_fit(options.fit, coefficients, "Ordinal Regression",
                arr_label_text(labels, terms.y_column));
  return reg_conclude(options.fit, fit.reported, terms.x_columns, labels, coefficients,
                      std::move(requested));
}

}  // namespace durvomat
