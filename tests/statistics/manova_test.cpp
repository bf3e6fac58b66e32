/*
 * Checks manova and compare, which test whether groups laid side by side in columns have equal
 * means and, with several variables, parallel profiles. The fixture turns a data set with one case
 * per row into that layout, runs a command and picks the statistics and p-values out of its text.
 * The statistic printed depends on the numbers of groups and variables and on whether sigma is
 * given.
 */
#include "multivariate_test.h"

namespace durvomat {
namespace {

class Manova : public multivariate_test {
 protected:
  // $w: the first rows of the data, cut into groups of equal size that are laid side by side.
  static void side_by_side(const std::string& name, int groups, int size, int variables) {
    load(name);
    const grid data = eval(name);
    grid wide(size);
    for (int i = 0; i < groups * size; ++i) {
      // Row i belongs to group i / size and is appended to row i % size. Going through the rows in
      // order puts the groups from left to right, so the data must be sorted by group.
      wide[i % size].insert(wide[i % size].end(), data[i].begin(), data[i].begin() + variables);
    }
    set("$w", wide);
  }

  static void expect_line(const std::string& line, const std::string& statistic,
                          const grid& figures, const std::string& shape) {
    const std::string text = run(line);
    // Lambda has its p-value under another label. The first row of figures holds the statistics of
    // all tests in the text, the second their p-values.
    const std::string p = statistic == "Lambda:" ? "(approx):" : "p-value:";
    EXPECT_TRUE(cells_near({figures_after(statistic, text), figures_after(p, text)}, figures))
        << text;
    EXPECT_THAT(text, testing::ContainsRegex(shape));
  }
};

TEST_F(Manova, OneVariableAgreesWithR) {
  side_by_side("PlantGrowth", 3, 10, 1);
  // R: anova(lm(weight ~ group)), t.test(var.equal = TRUE); with sigma, pchisq and pnorm.
  expect_line("manova($w)", "F:", {{4.846088}, {0.01591}},
              "^\nNumber of variables:1\nNumber of groups:3\nTest for equality of means -\n"
              "F:[0-9.]+, df:\\(2,27\\), s:0.62337[0-9]*, p-value:[0-9.]+\n$");
  expect_line("compare($w, col=(1,2))", "t:", {{1.19126}, {0.2490232}}, ", df:18, s:0.69638");
  expect_line("manova($w, sigma=0.5)", "ChiSq:", {{15.06536}, {0.0005353}}, ", df:2, s:");
  // A known sigma replaces the pooled s: 1.19126 * 0.69638 / 0.5 = 1.6591.
  expect_line("manova($w, col=(1,2), sigma=0.5)", "Z:", {{1.659162}, {0.09708306}}, ", s:0.69638");
}

TEST_F(Manova, ProfilesAgreeWithR) {
  // R: summary(manova(X ~ g), test = "Wilks") of the variables, and of their differences.
  side_by_side("USArrests", 4, 12, 4);
  // Each group takes four columns of $w, so these are the first two variables of three groups. For
  // 36 cases the means have 2 * 2 and 2 * (36 - 3 - 1) = 64 degrees of freedom; the profiles use
  // the one difference between the variables, hence (2,33).
  expect_line("manova($w, col=(1,2,5,6,9,10), nvar=2)",
              "F:", {{0.7026781, 0.9107772}, {0.5930005, 0.4120837}},
              "\\(4,64\\).*\nTest for parallel profiles -\n.*\\(2,33\\)");
  expect_line("manova($w, col=(1,,8), nvar=4)",
              "F:", {{0.8735758, 1.2129824}, {0.4979390, 0.3307552}}, "\\(4,19\\).*\\(3,20\\)");
  // Three groups still give an exact F from Wilks' lambda. With four groups and four variables
  // there is none, so the next call prints Lambda and an approximate p-value.
  expect_line("manova($w, col=(1,,12), nvar=4)",
              "F:", {{0.5401370, 0.6614025}, {0.8215851, 0.6809078}}, "\\(8,60\\).*\\(6,62\\)");
  // The p-values are pchisq of Bartlett's statistic.
  expect_line("manova($w, nvar=4)", "Lambda:", {{0.8466334, 0.8572108}, {0.8469322, 0.6681026}},
              "Lambda:[0-9.]+ p-value \\(approx\\):");
}

TEST_F(Manova, DoesNotDependOnUnits) {
  side_by_side("iris", 3, 50, 4);
  for (const std::string data : {"$w", "$w/1e9", "$w*1e9"}) {
    expect_line("manova(" + data + ", nvar=4)", "F:", {{199.1453, 189.9234}, {0, 0}}, "8,288");
  }
}

TEST_F(Manova, GroupsNeedNotBeEqual) {
  // Means 2 and 5, pooled variance 4 / 3: t = 3 / sqrt(4 / 3 (1 / 3 + 1 / 2)).
  set("$x", {{1, 4}, {2, missing}, {3, 6}});
  expect_line("manova($x)", "t:", {{2.84605}, {any}}, "df:3,");
}

TEST_F(Manova, DegenerateDataGiveMissingValues) {
  side_by_side("USArrests", 4, 12, 4);
  // Naming a column twice makes the covariance matrix singular; the degrees of freedom are still
  // printed.
  EXPECT_THAT(run("manova($w, col=(1,1,2,5,5,6), nvar=3)"), HasSubstr("F:*, df:(3,20), p-value:*"));
  EXPECT_THAT(run("manova($w, col=(1,1,2,5,5,6,9,9,10,13,13,14), nvar=3)"),
              HasSubstr("-\nDeterminant of var-cov matrix zero\nTest for parallel"));
  // The means differ, but without any variance within the groups t is missing and not infinite.
  EXPECT_THAT(run("manova(((1,2);(1,2)))"), HasSubstr("t:*, df:2, s:0, p-value:*"));
  EXPECT_THAT(run("manova($w, col=(1,5), sigma=0)"), HasSubstr("Z:*"));
  // The differences are all 0.1, but for rounding.
  run("$a := $w[?;1]\n$b := $w[?;6]");
  EXPECT_THAT(run("manova(($a, $a + 0.1, $b, $b + 0.1), nvar=2)"), HasSubstr("profiles -\nF:*"));
}

TEST_F(Manova, RefusesBadRequests) {
  set("$x", {{1, 2, 3, missing}, {2, 5, 4, 1}, {4, 1, missing, 2}});
  // Four columns cannot be shared out in groups of three variables.
  EXPECT_EQ(error_of("manova($x, nvar=3)"), 27);
  EXPECT_EQ(error_of("manova($x, nvar=2, sigma=1)"), 27);
  // A case needs all its variables. The second group has only one complete row, (4,1), too few to
  // go on with.
  EXPECT_EQ(error_of("manova($x, nvar=2)"), 20);
  EXPECT_EQ(error_of("manova(((1,'a');(2,'b')))"), 20);
  // As a single group of four variables, the table has just one complete row, and that is reported
  // in words, not as an error.
  EXPECT_EQ(run("manova($x, nvar=4)"), "Insufficient no. of samples for stat. analysis\n");
  EXPECT_EQ(run("manova((1,2))"), "");
}

}  // namespace
}  // namespace durvomat
