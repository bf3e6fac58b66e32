// coxreg, scox and tcox: proportional-hazards regression, plain, stratified and with covariates
// that change in time; and bcox, bscox and btcox, the best subsets of their variables.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "regression/coefficient_table.h"
#include "regression/commands.h"
#include "regression/cox_curves.h"
#include "regression/cox_intervals.h"
#include "regression/frame.h"
#include "regression/selection.h"
#include "runtime/arguments.h"

namespace durvomat {
namespace {

enum class cox_kind { plain, stratified, timed };

constexpr int default_time_column = 2, default_status_column = 3, default_strata_column = 4;

// The bits of the `residual` qualifier.
constexpr int averaged_curve = 1, hazard_curve = 2;

struct cox_options {
  cox_kind kind;
  cox_design design;
  array_ptr tcols, times;
  int max_iterations;
  double lambda;
  tie_method ties;
  selection_options selection;

  // The fields from here on are filled by read_results, so they keep their initial values when
  // subsets are selected.
  fit_options fit;
  array_ptr test;  // kept from `fit`, because it can name only the fixed covariates
  int curve_form;
  array_ptr curve_values;
  std::vector<value> timed_names;

  // Each row of `tcols` is one timed covariate and each column one of its change points. Copies
  // for competing causes are not counted here, unlike in cox_data::timed_count.
  int timed_count() const { return tcols ? tcols->rows : 0; }
  bool wants_curves() const { return curve_form != 0 || curve_values; }
};

// ---- The qualifiers.

array_ptr read_array(std::string_view name, count_rule columns = any_count) {
  // An array that is given but has no columns counts as not given, so callers need only test for
  // null.
  array_ptr given = arg_array(name, columns);
  return given && given->cols > 0 ? std::move(given) : nullptr;
}

void read_model(const array_handle& data, cox_options& options) {
  cox_design& design = options.design;
  design.terms = reg_read_terms(data, data.cols, default_time_column);
  design.terms.constant = false;
  // A `compete` column takes the place of both the status column and its censoring code, so
  // neither of those is read with it.
  design.compete = arg_column("compete", data, no_column);
  if (!design.compete) {
    design.status = arg_column("status", data, default_status_column);
    design.coding = reg_read_coding("censor");
  }
  if (options.kind == cox_kind::timed) {
    options.tcols = read_array("tcols");
    options.times = read_array("times");
  }
  if (options.kind == cox_kind::stratified) {
    design.strata = arg_column("strata", data, default_strata_column);
  }
  options.max_iterations = arg_iterations("maxnit");
  options.lambda = reg_read_lambda();
  // The number is cast straight to the enum, so the enumerators of tie_method must keep matching
  // the 1 and 2 accepted here.
  options.ties = static_cast<tie_method>(arg_int("ties", 1, 2, 1));
}

void read_results(const array_handle& data, cox_options& options) {
  const bool timed = options.kind == cox_kind::timed;
  fit_options& fit = options.fit;
  fit.read_missing(timed ? missing_treatment::column_means : missing_treatment::indicators);
  fit.read_data();
  const double confidence = arg_real("confidence", fit.confidence);
  // A level outside 0 to 1 raises no error here: given 1.5, fit.confidence keeps the value it had.
  if (confidence >= 0 && confidence <= 1) fit.confidence = confidence;
  options.curve_form = arg_int("residual", 0, averaged_curve | hazard_curve, 0);
  // Competing risks stop here, so `test`, `sc` and `tname` stay unset and the diagnostics are not
  // read. Confidence, data and `residual` curves have been read by now and remain available.
  if (options.design.compete) return;

  const int fixed = options.design.terms.x_count();
  const int timed_cells = options.tcols ? options.tcols->rows * options.tcols->cols : 0;
  options.test = read_array("test", at_most(fixed));
  fit.read_diagnostics(data, options.max_iterations);
  // A timed model needs a value for each fixed covariate and for each cell of `tcols`: with 1
  // fixed covariate and 2 timed ones of 3 change points, that is 1 + 2 * 3 = 7 columns. Without
  // timed covariates, fewer columns than covariates are accepted.
  options.curve_values = read_array("sc", timed ? exactly(fixed + timed_cells) : at_most(fixed));
  if (timed) options.timed_names = arg_value_list("tname", any_count);
}

void check_options(const array_handle& data, const cox_options& options) {
  const cox_design& design = options.design;
  if (options.kind == cox_kind::timed) {
    if (!options.tcols || !options.times) {
      err_raise(error_code::must_specify, "both time and tcols");
    }
    // Cells of the two arrays are paired by position, a column number with the time from which it
    // applies, so both dimensions have to agree.
    if (options.tcols->rows != options.times->rows || options.tcols->cols != options.times->cols) {
      err_raise(error_code::general, "tcols must have the same dimensions as time");
    }
  }
  // Only fixed covariates count here; a timed model without `xcol` is refused these diagnostics
  // even though it can be fitted.
  if (options.fit.collinearity && design.terms.x_columns.empty()) {
    err_raise(error_code::general,
              "collinearity diagnostics can't be done when xcol is not specified");
  }
  const bool wants_data = options.fit.data != data_request::none;
  // The three flags add up as 0 or 1 each, so a sum of 2 means that two kinds of result compete
  // for the one returned array.
  if (options.wants_curves() + wants_data + (options.fit.influence > 0) > 1) {
    err_raise(error_code::must_specify, "only 1 of residual, data, curve and influence");
  }
  // The readers do not check a default.
  if (design.terms.y_column > data.cols) err_raise(error_code::qualifier_value, "ycolumn");
  // With two columns of data and no `status` given, the default of 3 is caught here instead of
  // being used to index past the data.
  if (design.status > data.cols) err_raise(error_code::qualifier_value, "status");
  if (design.strata > data.cols) err_raise(error_code::qualifier_value, "strata");
}

cox_options read_options(const array_handle& data, cox_kind kind, model_mode mode) {
  cox_options options{.kind = kind};
  read_model(data, options);
  model_terms& terms = options.design.terms;
  // Timed covariates are candidates too, so a timed selection without any fixed covariate passes
  // the test for 0 below.
  const int candidates = terms.x_count() + options.timed_count();
  if (mode == model_mode::select) {
    options.selection = reg_read_selection(data, candidates);
  } else {
    read_results(data, options);
  }
  arg_end();
  check_options(data, options);
  if (mode == model_mode::select) {
    if (candidates == 0) err_raise(error_code::must_specify, "xcolumns");
    reg_forced_first(terms.x_columns, options.selection);
  }
  return options;
}

// ---- The data.

struct cox_data {
  // For plain and stratified models `timed` is empty and interval_starts has no elements; for
  // timed models the strata in `sets` are the intervals, and interval_starts[k] belongs to stratum
  // k.
  cox_cases cases;
  cox_risk_sets sets;
  std::optional<timed_covariates> timed;
  scratch<double> interval_starts;

  int fixed_count() const { return static_cast<int>(cases.columns.size()); }
  // Each competing cause has its own block of the timed covariates, so 2 of them with 2 copies
  // make 4 coefficients.
  int timed_count() const { return timed ? timed->count() * cases.copies() : 0; }
};

cox_data prepare_strata(const array_handle& data, const cox_options& options) {
  cox_cases cases = cox_model_data(data, options.design, options.fit.missing);
  cox_check_cases(cases, cases.x.cols());
  cox_risk_sets sets = cox_strata(cases);
  // This comes after the cases and strata are built, so errors in the data are raised first.
  // prepare_intervals has no such test, because timed covariates alone make a model.
  if (cases.columns.empty()) err_raise(error_code::must_specify, "xcolumns");
  return {std::move(cases), std::move(sets)};
}

cox_data prepare_intervals(const array_handle& data, const cox_options& options) {
  // This has to exist before the cases, since usable_rows is passed to cox_model_data as a further
  // column, in which a row without any timed value shows as missing.
  timed_covariates timed(data, *options.tcols, *options.times);
  cox_cases cases =
      cox_model_data(data, options.design, options.fit.missing, {timed.usable_rows()});
  // The timed part is counted in source columns and not in timed covariates: 3 sources with 2
  // copies add 6 to the fixed columns.
  cox_check_cases(cases, cases.x.cols() + cases.copies() * timed.source_count());
  auto [sets, starts] = cox_intervals(cases, timed);
  // Moving is possible only now, because cox_intervals has read both the cases and the timed
  // covariates.
  return {std::move(cases), std::move(sets), std::move(timed), std::move(starts)};
}

// ---- The names of the covariates.

// Of timed covariate k, from 0.
value timed_name(const cox_options& options, int k) {
  // Names run out before covariates do when `tname` is short: two names for three covariates leave
  // the third labelled with "Time" and the number 3.
  return k < std::ssize(options.timed_names) ? options.timed_names[k]
                                             : chs_label_with_number("Time", k + 1);
}

// Where a table knows covariates only by their columns, the timed ones are numbered after the
// highest of the others.
struct numbered_covariates {
  std::vector<int> columns;
  scratch<value> labels;
};

numbered_covariates number_covariates(const cox_options& options, const cox_data& input,
                                      const scratch<value>& labels) {
  numbered_covariates all{input.cases.columns, labels};
  if (!input.timed) return all;
  const int highest = all.columns.empty() ? 0 : std::ranges::max(all.columns);
  // Labels are looked up by column number from 1, so the list is cut or padded to `highest` before
  // the timed ones are added. With fixed columns 2 and 5 and two timed covariates, the latter
  // become columns 6 and 7, with their labels at indexes 5 and 6.
  all.labels.resize(highest, val_missing_value);
  for (int k = 0; k < input.timed_count(); ++k) {
    all.columns.push_back(highest + k + 1);
    all.labels.push_back(timed_name(options, k));
  }
  return all;
}

// ---- The results.

std::vector<cell> summary_row(const cox_options& options, const cox_cases& cases,
                              const cox_solution& fit) {
  const double censored = 100.0 * (cases.n() - cases.failures()) / cases.n();
  // A partial log-likelihood is at most 0, so the bound only removes a small negative value left
  // by rounding.
  const double deviance = std::max(0.0, -2 * fit.rows.log_likelihood);
  // Without a printed table the same four figures go out in the same order as bare numbers,
  // without their captions.
  if (!options.fit.prints_table()) return {cases.n(), censored, deviance, fit.iterations};
  return {labelled("n:", cases.n()),         "%Cen:", censored, "-2LogL:", deviance,
          labelled("#iter:", fit.iterations)};
}

table make_table(const cox_options& options, std::span<const value> labels, const cox_data& input,
                 const cox_solution& fit) {
  std::vector<coefficient_name> names =
      reg_coefficient_names({.x_columns = input.cases.columns, .constant = false}, labels);
  // Timed names follow the fixed ones because the coefficients lie in that order; the loop below
  // uses j for both a name and its coefficient.
  for (int k = 0; k < input.timed_count(); ++k) names.push_back({as_is(timed_name(options, k))});
  scratch<double> proportionality;
  for (int j = 0; j < std::ssize(names); ++j) {
    proportionality.push_back(cox_proportionality(input.sets, fit.rows, j));
  }
  // The names are moved away here, so the loop above, which takes its length from them, has to
  // come first.
  coefficient_table columns(std::move(names), options.fit.shows_names(labels), fit.all);
  columns.add_ratios(reg_ratio_columns("HazRatio", options.fit.confidence));
  columns.add_column("P(PH)", proportionality);
  return columns.finish(summary_row(options, input.cases, fit));
}

std::string title(const cox_options& options, std::span<const value> labels) {
  const std::string risks = options.design.compete ? "Competing Risk " : "";
  if (options.kind == cox_kind::plain) return risks + "Cox Regression Analysis";
  if (options.kind == cox_kind::timed) return risks + "Time Dependent Cox Regression Analysis";
  const int strata = options.design.strata;
  // The prefix "Variable: " is added when the strata column has a text label; otherwise the
  // "Column: " passed to arr_label_text serves for a column known by number.
  return risks + "Stratified Cox Regression Analysis on " +
         (val_is_string(arr_label(labels, strata)) ? "Variable: " : "") +
         arr_label_text(labels, strata, "Column: ");
}

array_ptr make_curves(const cox_options& options, const cox_data& input, const cox_solution& fit) {
  // The request holds a bare pointer to the curve values, which `options` keeps alive through the
  // call below. The strata of a timed model are joined because they are successive pieces of one
  // follow-up.
  curve_request request{.values = options.curve_values.get(),
                        .averaged = (options.curve_form & averaged_curve) != 0,
                        .hazard = (options.curve_form & hazard_curve) != 0,
                        .joins_strata = input.timed.has_value()};
  if (input.timed && request.values) {
    // After the fixed covariates, each timed one has a column for each of its change points.
    request.column_of = [&](int k, int j) {
      // Example: with 1 fixed covariate and 3 change points, covariate j = 2 gives i = 1, whose
      // block starts at column 1 + 1 * 3 = 4. If position 2 is in effect when interval k starts,
      // the value is in column 6, counted from 0.
      const int i = j - input.fixed_count();
      if (i < 0) return j;
      return input.fixed_count() + i * options.tcols->cols +
             input.timed->position_at(i, input.interval_starts[k]);
    };
  }
  return cox_survival_curves(input.sets, fit, request);
}

array_ptr cox_engine(const array_handle& data, cox_kind kind, model_mode mode) {
  const cox_options options = read_options(data, kind, mode);
  // Both ways yield the same structure, so from here on the fit does not depend on the kind of
  // model; only names, titles and curves still do.
  const cox_data input =
      kind == cox_kind::timed ? prepare_intervals(data, options) : prepare_strata(data, options);
  const cox_cases& cases = input.cases;
  const cox_model model{input.sets, options.ties,
                        reg_blame_x_column({.x_columns = cases.columns, .constant = false})};
  const cox_solution fit = cox_fit(model, options.lambda, options.max_iterations);
  // The block covers fixed and then timed coefficients, the same number and order as
  // covariates.columns below, which the later calls rely on to match estimates with columns.
  const estimates reported = fit.all.block(0, input.fixed_count() + input.timed_count());

  const scratch<value> labels = cox_labels(data, options.design, cases);
  const numbered_covariates covariates = number_covariates(options, input, labels);
  if (mode == model_mode::select) {
    // Subset selection ends here and prints no coefficient table. It knows covariates by column
    // number, so the timed ones appear under the numbers made by number_covariates.
    return reg_select(options.selection, {.x_columns = covariates.columns, .constant = false},
                      reported, cases.n());
  }

  array_ptr requested;
  if (options.fit.influence) {
    // There are no more headings than the data has labels: 8 covariate labels beside 6 data labels
    // are cut to the first 6.
    const auto headings =
        std::span(covariates.labels).first(std::min(covariates.labels.size(), labels.size()));
    requested = reg_influence(reported, cox_refits(model, reported.b, options.fit.influence),
                              cases.rows, data.rows, covariates.columns, headings);
  }
  const table coefficients = make_table(options, labels, input, fit);
  reg_print_fit(options.fit, coefficients, title(options, labels),
                arr_label_text(labels, options.design.terms.y_column));
  if (options.test) {
    // The test sees the leading block of fixed coefficients only, which keeps its size equal to
    // that of cases.columns.
    reg_wald_test(*options.test, reported.block(0, input.fixed_count()), cases.columns);
  }
  // This does not overwrite an influence array, because check_options refuses curves together with
  // a positive influence.
  if (options.wants_curves()) requested = make_curves(options, input, fit);
  return reg_conclude(options.fit, reported, covariates.columns, covariates.labels, coefficients,
                      std::move(requested));
}

}  // namespace

array_ptr coxreg_cmd(const array_handle& data, model_mode mode) {
  return cox_engine(data, cox_kind::plain, mode);
}

array_ptr scox_cmd(const array_handle& data, model_mode mode) {
  return cox_engine(data, cox_kind::stratified, mode);
}

// No `strata` column is read for this kind, because the intervals between change times already
// serve as the strata.
array_ptr tcox_cmd(const array_handle& data, model_mode mode) {
  return cox_engine(data, cox_kind::timed, mode);
}

}  // namespace durvomat
