/*
 * Builds the calls that the system tests make, and the cells that they work on. Most lists pass
 * through assigned, so that a value lands in $r, while drawn_on wraps the list of plots once for
 * each of five devices; repertoire then joins the lists into named chapters. The calls name the
 * columns of $d by number, so they depend on the order in which study fills a row: a column that
 * moves there must move in the calls too.
 */
#include "system/repertoire.h"

#include <cmath>
#include <random>

#include "store/strings.h"

namespace durvomat {
namespace {

using calls = std::vector<std::string>;

// Only the front of each string gets the prefix. A call of two lines thus assigns its first: the
// last of the functions becomes $r := $x[?], and its second line then works on that $r.
calls assigned(calls expressions) {
  for (std::string& expression : expressions) expression = "$r := " + expression;
  return expressions;
}

// Puts each plot between two directives. With device 3 a call starts with %device type=3
// file=plot.out and ends with %device type=1, so that it does not leave type 3 chosen for the next
// one.
calls drawn_on(int device, calls plots) {
  for (std::string& plot : plots) {
    plot =
        "%device type=" + std::to_string(device) + " file=plot.out\n" + plot + "\n%device type=1";
  }
  return plots;
}

// clang-format off
calls operators() {
  // The spacing matters, since the test of completeness looks at the characters around an
  // operator. A prefix operator needs an opening bracket before it and $ after it, as in (-$d); an
  // infix one a space or closing bracket before it and a space after; a postfix one ] before it
  // and a space after.
  return assigned({
      "(-$d), (/$d), (^$d), ((;$d[1,,2]))",
      "($d + $d), ($d - 1), ($d * $d), ($d / $d[?; 1]), ($x ^ 2), ($x ** $x)",
      "($d < 1), ($d <= 1), ($d =< 1), ($d > 1), ($d >= 1), ($d => 1)",
      "($d == 1), ($d <> 1), ($d ^= 1), ($d & 1), ($d &: 1), ($d | 0)",
      "($d[?; 1] > 0) ?: $d",
      "($d > 0) ?: $d",
      "$d[?; (11,1)] ?= $d[?; (11,2)]",
      "$d[?; (9,1)] ?- (1;2)",
      "$x[(1,,3)]` # $x[(1,,3)]",
      "$d[1]; (); ?, $pi, $e, $deg, count($date), count($time)",
      "($n[1; 1] ,, 9); (1 ;; $n[1; 1])",
      "$d[?; (0,1)]",
  });
}

calls functions() {
  // $x has four columns, so its rows (1,,4) make the square block that determin and inverse are
  // given.
  return assigned({
      "absolute($d), sqrt($d), curt($d), exp($d), ln($d), log($d), log($d, 2)",
      "sine($d), cosine($d), tangent($d), asine($d), acosine($d), atangent($d)",
      "gamma($d), lgamma($d), round($d), round($d, 0.1), modula($d), modula($d, 3)",
      "value(character($n)), character($d[1])",
      "date($n + 1) - date(1)",
      "dimens($d), rdimen($d), cdimen(array('$d'))",
      "getindices($d, getlabels($d))",
      "getvalue('Number?')",
      "inset($d[?; 1], $x)",
      "inset($n, $n)",
      "ones(rdimen($d), 2)",
      "reshape($d[?; 1]), reshape($d[?; 1], rdimen($d); 1)",
      "transpose($d[(1,,3)])",
      "diagonal($x[(1,,4)])",
      "determin($x[(1,,4)])",
      "inverse($x[(1,,4)])",
      "syminver(varcovar($x))",
      "eigen(varcovar($x))",
      "evalues(varcovar($x))",
      "evectors(varcovar($x))",
      "rank($x)",
      "standard($x)",
      "sum(cols($d)), addition(rows($d)), product(whole($d)), multiply(columns($d))",
      "minimum($d, 0), maximum(cols($d)), count(rows($d))",
      "and(cols($d)), nand($d, 1), or(rows($d)), nor(whole($d)), xor($d, ?)",
      "$x[?]\nassign($r, ?; 1, 7)",
  });
}

calls directives() {
  // These do without assigned, because many begin with a directive; where a value is wanted, the
  // lines set $r themselves. The %while loop, for one, counts $r from 0 up to 3. The names nested
  // and template refer to files that SetUp writes.
  return {
      "$r := 0\n%do $row $n\n%if $row == 1\n%next\n%else\n$r := $r + $row\n%endif\n%enddo",
      "$r := 0\n%while $r < 3\n$r := $r + 1\n%endwhile\n%repeat\n%break\n%endrepeat",
      "$r := 0\n%do $row 1;;3\n%do $col 1;;3\n$r := $r + $row * $col\n%enddo\n%enddo",
      "$r := 'a'\n$s := $date\n$m := ?\n%do $row 'x'; 'y'\n$r := $r + $row\n$s := $s + 1\n"
      "$m := $m + 1\n$u := $r\n%enddo",
      "$d",
      "%decimal 2\n%date 2\n%format separ=2 width=40\n$d\n%format\n$d",
      "%notrim\n$r := ' a '\n%trim\n%noverify\n%verify\n%window\n%wait\n%chdir .",
      "%screen\n%lines 2\n%pages 1\n%noscreen",
      "%tolerance 1e-7\n%tolerance\n%trace\nlregr($d, ycolumn=5, xcolumns=2)",
      "$labels := 'a'; 'b'\n$r := $x + 0\n%label $r $labels\n%name $labels\n$n + 0\n%name",
      "%data $r columns=2",
      "%include nested",
      "%report template $d",
      "%help",
      "%dir",
      "%status",
  };
}

calls files() {
  // Deleting the array between writing and reading makes $r come from the file and not from
  // memory; %save, %delete and %retrieve do the same for $r. What a call leaves open, such as the
  // %command before $x, is ended by tidy_up.
  return {
      "written := $d\n%delete written\n$r := written",
      "%format\nwritten := $d\n%delete written\n$r := written",
      "%noheader\nwritten := $n\n%header\n%delete written\n%field (n2,s1,c3)\n$r := written",
      "written := $d\n$r := import('written', columns=1, numeric=1)",
      "$r := import('sheet.wk1', type=1)",
      "$r := import('table.dbf', type=2)",
      "$r := $d[?]\n%save saved $r\n%delete $r\n%retrieve saved",
      "%output copy\n%command\n$x\n%output",
      "%command typed\n$r := $x[?]\n%nocommand",
  };
}

calls data_management() {
  // Keys that are joined must correspond: columns 2 and 3 of $n are columns 9 and 10 of $d, hence
  // from=(9,10) with to=(2,3). The first recode lists just 0 and 1 because column 5 holds nothing
  // else.
  return assigned({
      "fold($d, column=1, by=9)",
      "fold($d, column=1, type=2, by=(9,10))",
      "fold($d, column=1, type=1, by=(9,11))",
      "fold($d, column=1, type=3, by=(9,10,11))",
      "fold($d[(1,,9)], unfold=1, type=1, missing=1)",
      "fold($x[(1,,9)], unfold=1, type=3, ngroups=2)",
      "fold($d, expand=5)",
      "indicate($d, column=(9,10))",
      "indicate($d[?; 9][(2,3)], level=1)",
      "join($d, $d, from=11, to=11, type=1)",
      "join($d, $n[(1,,3)], from=(9,10), to=(2,3), type=3, missing=1)",
      "join($d, $d[(1,,9)], from=11, to=11, type=4, group=9)",
      "recode($d, table=((0,'no'); (1,'yes')), columns=5)",
      "recode($x, group=((-9,0,1); (0,1,2)), otherwise=3)",
      "recode($x, linter=((-1,0); (1,100)))",
      "select($d, condition=$d[?; 1] > 0)",
      "select($d, condition=$d > 0, else=0)",
      "sort($d, key=(12,13,1), reverse=1)",
      "unique($d, key=(9,12), weight=1)",
      "unique($d, index=1)",
  });
}

calls numerics() {
  // The random functions get a seed, so that their draws repeat. Parameters taken from $d come
  // from its first row, where study gives 1 in column 9, 0.3 in column 14 and a time above 0 in
  // column 7, which can thus serve as a standard deviation.
  return assigned({
      "prob($x), prob($x, type=1, df1=5), prob($x, type=2, df1=3), prob($x, type=3, df1=2, df2=9)",
      "prob($n, type=4, mean=2), prob($n, type=5, n=9, prob=0.3)",
      "prob($d[?; 14], inverse=1), prob($d[?; 14], inverse=1, type=3, df1=2, df2=9)",
      "prob($d[1; 7], type=6, df=10, nsam=3)",
      "brandom(rdimen($d), n=$d[1; 9], p=$d[1; 14], seed=1)",
      "nrandom(rdimen($d), mean=$d[1; 1], sd=$d[1; 7], seed=1)",
      "prandom(rdimen($d), lambda=$d[1; 7], seed=1)",
      "urandom(rdimen($d), maximum=$d[1; 7], seed=1)",
      "srandom($d, seed=1)",
      "svd($x)",
      "svd($x[(1,,9)], data=1)",
  });
}

calls linear_models() {
  // The response suits the model: the 0 and 1 of column 5 for lregr and blreg, the counts of
  // column 6 for preg and bpreg. Column 15 has gaps, in rows 4, 11 and 18 of the usual 24, so the
  // calls with that predictor also set missing.
  return assigned({
      "regress($d, xcolumns=(2,3,4), test=(2,3), collinearity=1)",
      "regress($d, xcolumns=(2,15), missing=1, weight=14, residual=(1,,8))",
      "regress($d, xcolumns=(2,15), missing=2, robust=1, noconstant=1, data=1)",
      "regress($d, xcolumns=(2,15), missing=3, data=2)",
      "best($x, type=4, nbest=2)",
      "best($d, xcolumns=(2,3,4), type=3, weight=14, data=1)",
      "best($x, type=2, invariables=2)",
      "lregr($d, ycolumn=5, xcolumns=(2,3), test=(2,3), collinearity=1)",
      "lregr($d, ycolumn=5, xcolumns=(2,15), missing=2, robust=1, residual=1)",
      "lregr($d, ycolumn=5, xcolumns=2, weight=9, proportion=1, data=1)",
      "lregr($d, ycolumn=5, xcolumns=2, group=11, data=2)",
      "blreg($d, ycolumn=5, xcolumns=(2,3,4), type=1)",
      "preg($d, ycolumn=6, xcolumns=(2,3), exposure=14, robust=1)",
      "preg($d, ycolumn=6, xcolumns=2, residual=1)",
      "bpreg($d, ycolumn=6, xcolumns=(2,3), data=1)",
  });
}

calls other_models() {
  // Column 11 numbers clusters of four rows, so the usual 24 rows give gee and bgee six clusters.
  // The responses of odreg, bodreg and plreg have three classes, as numbers in column 9 or as
  // texts in column 12.
  return assigned({
      "gee($d, gcolumn=11, xcolumns=(2,3), test=(2,3))",
      "gee($d, ycolumn=5, gcolumn=11, xcolumns=2, link=1, corr=1, mdep=2, data=1)",
      "gee($d, ycolumn=6, gcolumn=11, xcolumns=2, link=2, corr=3, residual=1)",
      "bgee($d, gcolumn=11, xcolumns=(2,3), corr=2)",
      "odreg($d, ycolumn=9, xcolumns=(2,3), test=(2,3))",
      "odreg($d, ycolumn=9, xcolumns=2, weights=10, data=1)",
      "bodreg($d, ycolumn=9, xcolumns=(2,3))",
      "plreg($d, ycolumn=12, xcolumns=2)",
      "plreg($d, ycolumn=9, xcolumns=(2,3), equal=3, weight=10, data=1)",
      "creg($d, xcolumns=(2,3), status=8)",
      "creg($d, xcolumns=2, status=8, residual=1)",
      "bcreg($d, xcolumns=(2,3), status=8)",
  });
}

calls survival() {
  // Of the usual 24 rows, strata=9 makes three strata of eight, and strata=11 six strata of four.
  return assigned({
      "coxreg($d, ycolumn=7, status=8, xcolumns=(2,3), ties=2, test=(2,3))",
      "coxreg($d, ycolumn=7, status=8, xcolumns=2, sc=(0;1))",
      "coxreg($d, ycolumn=7, status=8, xcolumns=2, residual=2)",
      "coxreg($d, ycolumn=7, compete=10, xcolumns=2, data=1)",
      "bcox($d, ycolumn=7, status=8, xcolumns=(2,3))",
      "scox($d, ycolumn=7, status=8, xcolumns=(2,3), strata=9)",
      "bscox($d, ycolumn=7, status=8, xcolumns=(2,3), strata=11, data=1)",
      "tcox($d, ycolumn=7, status=8, xcolumns=2, tcols=(3,4), times=(0,5), tname='dose')",
      "btcox($d, ycolumn=7, status=8, xcolumns=2, tcols=(3,4), times=(0,5))",
      "km($d, ycolumn=7, status=8, group=9, sc=1)",
      "km($d, ycolumn=7, status=8, weight=10, sc=2)",
      "km($d, ycolumn=7, status=8, group=12, data=1)",
  });
}

calls counts() {
  // The llin calls take six rows because these hold each pair of columns 9 and 10 once: (1,1),
  // (2,2), (3,1), (1,2), (2,1), (3,2). Column 11 gives the counts 1, 1, 1, 1, 2, 2, so no cell of
  // the 3 x 2 table is empty. For cbet, rows 1 and 2 of $n give the 2 x 2 table 1, 1; 2, 2.
  return assigned({
      "tabulate($d, ycolumns=(9,12), xcolumns=10, chisquare=1, percent=2, title='Groups')",
      "tabulate($d, ycolumns=1, ygroup=1, xcolumns=10, weight=6, sort=3, by=9)",
      "tabulate($d, ycolumns=5, xcolumns=10, test=1)",
      "tabulate($d, ycolumns=7, xcolumns=9, data=1)",
      "chisquare($n)",
      "chisquare($d, column=9, data=1)",
      "chisquare($n[(1,,3)], fisher=1)",
      "chisquare($d[?; (6,9,10,11)], mh=1)",
      "condense($d, ycolumn=(1,12), sort=1)",
      "condense($d, ycolumn=11, xcolumns=(1,15), type=3, by=9)",
      "condense($d, ycolumn=9, xcolumns=1, type=5, data=1)",
      "cbet($n[(1,2); (2,3)])",
      "cbet($n[(1,2); (2,3)], case=2, theta=0.25, nsam=10, data=1)",
      "llin($d[(1,,6)], ycolumn=11, xcolumn=(9,10), res=1)",
      "llin($d[(1,,6)], ycolumn=11, xcolumn=(9,10), order=2, data=1)",
  });
}

calls summaries_and_tests() {
  // With by=9 the usual 24 rows fall into three groups of eight. The gaps of column 15 lie in rows
  // 4, 11 and 18, one in each group, so seven values are left in each for ttest and correlate.
  return assigned({
      "describe($d, quartiles=1, moments=1, test=1)",
      "describe($d, columns=1, by=9, test=2)",
      "describe($x, test=3, data=1), describe($x, test=4, data=1), describe($x, test=5, data=1)",
      "percentile($d, percentiles=(0,10,50,100))",
      "area($d, xcol=14, ycol=1)",
      "nscore($x)",
      "nscore($x, pvalue=1)",
      "correlate($d, column=(1,2,15), p=2, by=9)",
      "correlate($x, test=1, p=2, data=1)",
      "correlate($x, test=2, p=2)",
      "ttest($d, xcolumns=(1,2), ycolumns=15, by=9)",
      "ttest($d, test=1, data=1), ttest($d, test=2, data=1)",
      "ks($d)",
      "ks($d, ycolumn=14, prob=1, data=1)",
      "mcomp($x)",
      "mcomp($x, method=1, table=2, data=1)",
      "mcomp($x, method=2, table=1, columns=(1,2))",
      "mcomp($x, method=3, columns=(1,2))",
      "anova($x, data=2)",
      "anova($x, residual=1)",
      "anova($x, test=1)",
      "anova($x, test=1, columns=(1,2))",
      "twoway($x, interaction=1, data=2)",
      "twoway($x, nreplicates=2, interaction=1, random=1, residual=1)",
      "twoway($d, columns=(1,2,3,15), levels=2, data=1)",
      "twoway($x, test=1)",
  });
}

calls multivariate() {
  // The four columns of $x are split into (1,2) and (3,4) for canonical. The groups of discrim are
  // numbers in column 9 and texts in column 12, so that both kinds of cell serve as a group.
  return assigned({
      "manova($x, nvar=2)",
      "compare($x, sigma=1)",
      "principal($x, p=1)",
      "principal($x, method=1, ncomp=2, score=1)",
      "principal(varcovar($x), type=2, size=50, data=1)",
      "canonical($x, xcolumn=(1,2), ycolumn=(3,4), corr=1)",
      "canonical($x, xcolumn=(1,2), ycolumn=(3,4), score=1)",
      "discrim($d, column=(1,2), group=9, observe=(0,0))",
      "discrim($d, column=(1,2), group=12, class=1, load=2, data=1)",
      "discrim($d, column=(1,2), group=9, load=3)",
      "factor($x, residual=1)",
      "factor($d, column=(1,,4), method=1, data=1)",
      "factor($d, column=(1,,7), nfactor=2, varimax=1, promax=3, score=1)",
      "mst(absolute($x[(1,,4)] - $x[(1,,4)]`))",
      "mst(absolute($x[(1,,4)] - $x[(1,,4)]`), data=1)",
  });
}

calls time_series() {
  return assigned({
      "cf($d, column=1, partial=2, maxlag=8)",
      "cf($x, partial=3, data=1)",
      "arma($d, ar=1, ma=1, forecast=3)",
      "arma($d, column=15, ar=1, residual=1)",
      "autoreg($d, lags=(1,2), residual=1)",
      "autoreg($d, data=1)",
      "filter($x, a=(0.5,0.5), init=1, b=0.5)",
      "lags($d, lags=(1,2))",
  });
}

calls character_plots() {
  return assigned({
      "histogram($d, columns=1, percent=3, by=9)",
      "histogram($x, data=1, bins=5)",
      "boxplot($x, title='Boxes')",
      "boxplot($x, pool=1, strip=1)",
      "freqplot($d, columns=(1,6), percent=1, by=9)",
      "plot($d, xcolumns=2, ycolumns=(1,3))",
      "plot($d, zcolumn=9)",
      "splot(km($d, ycolumn=7, status=8, group=9, sc=1), nrisk=4)",
      "splot($d, group=9, time=7, prob=14, loglog=1)",
  });
}

calls plots() {
  // No value is assigned here, as drawn_on puts a directive in front and the result is the file
  // plot.out. The second call is one string in two literals; a comma between them would make it
  // two calls.
  return {
      "hplot($d, type=3, zcolumn=9, keys=('a',0,1; 'b',1,1), heading='Points', xtitle='x')",
      "hplot($d, xcolumn=7, logx=1, type=12, size=9, colour=9, ygrid=0, text=(1,0,0,9,'t'), "
          "line=($x[1],1), bar=(1,0,2,1,3), polygon=(5,1,0,2,1,3,0))",
      "hmplot($d, xcolumns=(1,2), image=1)",
      "hdplot($d, ycolumn=12, xcolumns=(1,2), type=3)",
      "hdplot($d, xcolumns=(6,7), bar=1)",
      "hcplot($d, xcolumns=(6,7; 1,2), number=(6,7), legend=1)",
      "haplot($d, ycolumn=12, zcolumn=9)",
      "hboxplot($x, confident=1)",
      "hboxplot($x, mean=1)",
      "hcontour($x[(1,,20)], xresolution=20, yresolution=20, histogram=1)",
      "hcontour($x[(1,,20)], xresolution=20, yresolution=20, err=1)",
      "hsplot(km($d, ycolumn=7, status=8, group=9, sc=1), nrisk=4, median=1)",
      "hsplot($d, group=9, time=7, prob=14, loglog=1)",
  };
}

// A fit for every row that is left out.
calls influence() {
  // A chapter of its own, so that the limit of 100 rows in repertoire() holds for these calls
  // alone. The work grows at least with the square of the rows: 100 rows mean 100 fits to 99 rows
  // each.
  return assigned({
      "lregr($d, ycolumn=5, xcolumns=2, influence=1)",
      "preg($d, ycolumn=6, xcolumns=2, influence=1)",
      "coxreg($d, ycolumn=7, status=8, xcolumns=2, influence=1)",
  });
}
// clang-format on

}  // namespace

// The names become parts of test names through PrintTo, so they must be unique and hold only
// letters, digits and underscores. A chapter without a third member may be run with up to max_rows
// rows.
std::vector<chapter> repertoire() {
  return {
      {"Operators", operators()},
      {"Functions", functions()},
      {"Directives", directives()},
      {"Files", files()},
      {"DataManagement", data_management()},
      {"Numerics", numerics()},
      {"LinearModels", linear_models()},
      {"OtherModels", other_models()},
      {"Survival", survival()},
      {"Influence", influence(), 100},
      {"Counts", counts()},
      {"SummariesAndTests", summaries_and_tests()},
      {"Multivariate", multivariate()},
      {"TimeSeries", time_series()},
      {"CharacterPlots", character_plots()},
      {"PostScript", drawn_on(1, plots())},
      // Only the drivers differ from here on; a long chart in PCL would take a gigabyte.
      {"Hpgl", drawn_on(2, plots()), 200},
      {"Pcl", drawn_on(3, plots()), 200},
      {"Eps", drawn_on(4, plots()), 200},
      {"Wpg", drawn_on(5, plots()), 200},
  };
}

// Each call starts the generator afresh and fills the rows in order, so the first 24 rows of
// study(100) are those of study(24). With rows at 0 the grid is empty.
grid study(int rows) {
  std::mt19937 bits;  // the standard fixes its sequence, but not those of the distributions
  // The added half keeps the result strictly between 0 and 1, even when bits() gives 0 or its
  // maximum, so the logarithm below is finite.
  const auto uniform = [&] { return (bits() + 0.5) / 0x1p32; };
  // Three uniform draws, doubled and shifted, give a bell shape between -3 and 3 with mean 0 and
  // variance 1.
  const auto bell = [&] { return 2 * (uniform() + uniform() + uniform()) - 3; };
  const value texts[] = {chs_code_of_text("low"), chs_code_of_text("middle"),
                         chs_code_of_text("high")};
  grid cells;
  for (int i = 0; i < rows; ++i) {
    // Shared by the whole row, common ties the columns together: any two of the first four
    // correlate at about 0.5. As it lies between -3 and 3, risk lies between about 0.22 and 4.48.
    const double common = bell(), risk = std::exp(common / 2);
    // The braces evaluate their items from left to right, which fixes the draw that each column
    // gets; a draw added or moved changes the cells after it. A larger risk makes column 5 more
    // often 1, the counts of column 6 larger (17 at most) and the times of column 7 shorter.
    // Column 11 relies on integer division: i from 0 to 3 gives 1, and i = 4 gives 2.
    cells.push_back({common + bell(), common + bell(), common + bell(), common + bell(),
                     1.0 * (uniform() < risk / (1 + risk)), std::floor(4 * risk * uniform()),
                     -10 * std::log(uniform()) / risk, 1.0 * (uniform() < 0.7), 1.0 + i % 3,
                     1.0 + i % 2, 1.0 + i / 4, texts[bits() % 3], val_make_date(70000 + i % 500),
                     std::fmod(0.3 + i * 0.618034, 1), i % 7 == 3 ? missing : bell()});
  }
  return cells;
}

}  // namespace durvomat
