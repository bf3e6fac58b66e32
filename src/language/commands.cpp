/*
 * Ties the names of the statistical and plotting commands to their handlers and runs a handler on
 * its arguments. The table is fixed at compile time and handed out as a span, from which a caller
 * picks the handler that it passes to cmd_dispatch. A handler receives the first positional
 * argument directly; the others are not passed to it here.
 */
#include "language/commands.h"

#include "data/commands.h"
#include "graphics/commands.h"
#include "numeric/commands.h"
#include "regression/commands.h"
#include "statistics/commands.h"

namespace durvomat {
namespace {

// For a handler that serves several commands: with_mode<lregr_cmd, model_mode::select>.
template <auto Handler, auto Mode>
array_ptr with_mode(const array_handle& data) {
  // Mode is a template argument, so each pair of handler and mode yields a plain function that
  // needs no stored state and has the one-parameter form that a table row holds.
  return Handler(data, Mode);
}

// The rows are grouped by subject and not sorted, so a search by bisection would fail here. Two
// names may share a handler, as manova and compare do; a handler that must tell its names apart
// needs with_mode, since the name itself is not passed on.
constexpr command_row commands[] = {
    // Data management
    {"fold", fold_cmd},
    {"import", import_cmd},
    {"indicate", indicate_cmd},
    {"join", join_cmd},
    {"recode", recode_cmd},
    {"select", select_cmd},
    {"sort", sort_cmd},
    {"unique", unique_cmd},

    // Distributions and random numbers
    {"prob", prob_cmd},
    {"brandom", with_mode<rnd_cmd, random_family::binomial>},
    {"nrandom", with_mode<rnd_cmd, random_family::normal>},
    {"prandom", with_mode<rnd_cmd, random_family::poisson>},
    {"srandom", srandom_cmd},
    {"urandom", with_mode<rnd_cmd, random_family::uniform>},

    // Decompositions
    {"svd", svd_cmd},

    // Linear models
    {"regress", regress_cmd},
    {"best", best_cmd},

    // Generalised linear models
    {"lregr", with_mode<lregr_cmd, model_mode::fit>},
    {"blreg", with_mode<lregr_cmd, model_mode::select>},
    {"preg", with_mode<preg_cmd, model_mode::fit>},
    {"bpreg", with_mode<preg_cmd, model_mode::select>},

    // Estimating equations
    {"gee", with_mode<gee_cmd, model_mode::fit>},
    {"bgee", with_mode<gee_cmd, model_mode::select>},

    // Ordinal and polytomous models
    {"odreg", with_mode<odreg_cmd, model_mode::fit>},
    {"bodreg", with_mode<odreg_cmd, model_mode::select>},
    {"plreg", plreg_cmd},

    // Survival and matched sets
    {"coxreg", with_mode<coxreg_cmd, model_mode::fit>},
    {"bcox", with_mode<coxreg_cmd, model_mode::select>},
    {"scox", with_mode<scox_cmd, model_mode::fit>},
    {"bscox", with_mode<scox_cmd, model_mode::select>},
    {"tcox", with_mode<tcox_cmd, model_mode::fit>},
    {"btcox", with_mode<tcox_cmd, model_mode::select>},
    {"creg", with_mode<creg_cmd, model_mode::fit>},
    {"bcreg", with_mode<creg_cmd, model_mode::select>},

    // Survival curves
    {"km", km_cmd},

    // Tables of counts
    {"tabulate", tabulate_cmd},
    {"chisquare", chisquare_cmd},
    {"condense", condense_cmd},
    {"cbet", cbet_cmd},
    {"llin", llin_cmd},

    // Descriptive statistics
    {"describe", describe_cmd},
    {"percentile", percentile_cmd},
    {"area", area_cmd},
    {"nscore", nscore_cmd},
    {"correlate", correlate_cmd},

    // Tests of location and distribution
    {"ttest", ttest_cmd},
    {"ks", ks_cmd},
    {"mcomp", mcomp_cmd},
    {"anova", with_mode<twoway_cmd, anova_layout::one_way>},
    {"twoway", with_mode<twoway_cmd, anova_layout::two_way>},

    // Multivariate analysis
    {"manova", manova_cmd},
    {"compare", manova_cmd},
    {"principal", principal_cmd},
    {"canonical", canonical_cmd},
    {"discrim", discrim_cmd},
    {"mst", mst_cmd},
    {"factor", factor_cmd},

    // Time series
    {"cf", cf_cmd},
    {"arma", arma_cmd},
    {"autoreg", autoreg_cmd},
    {"filter", filter_cmd},
    {"lags", lags_cmd},

    // The general plot
    {"hplot", hplot_cmd},

    // Charts
    {"hdplot", hdplot_cmd},
    {"hcplot", hcplot_cmd},
    {"haplot", haplot_cmd},
    {"hboxplot", hboxplot_cmd},

    // Matrices, maps and curves
    {"hmplot", hmplot_cmd},
    {"hcontour", hcontour_cmd},
    {"hsplot", hsplot_cmd},

    // Character plots
    {"histogram", histogram_cmd},
    {"boxplot", boxplot_cmd},
    {"freqplot", freqplot_cmd},
    {"plot", plot_cmd},
    {"splot", splot_cmd},
};

}  // namespace

// The span refers to a table that lasts as long as the program, so callers may keep it and the
// names in it.
std::span<const command_row> cmd_commands() { return commands; }

array_ptr cmd_dispatch(command_handler handler, const argument_table& arguments) {
  // The emptiness test has to come first, because front() of an empty list is undefined. No
  // argument and an argument without rows raise the same error.
  if (arguments.positional.empty() || arguments.positional.front()->rows < 1) {
    err_raise(error_code::insufficient_rows);
  }
  array_ptr result = handler(*arguments.positional.front());
  // A null result means that the command has no value; the empty array takes its place, so null
  // does not come out of here that way. A conditional expression gets no implicit move, hence the
  // std::move.
  return result ? std::move(result) : arr_empty();
}

}  // namespace durvomat
