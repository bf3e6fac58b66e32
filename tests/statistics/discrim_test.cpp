/*
 * Runs discrim on the iris data, three species of 50 flowers with four measurements, and compares
 * its listings, counts, coefficients and scores with reference figures. The fixture loads the data
 * for each test, and a helper sets the qualifiers into one command line. With data=1 the figures
 * are read as cells, without it from the printed text.
 */
#include "multivariate_test.h"

namespace durvomat {
namespace {

class Discrim : public multivariate_test {
  void SetUp() override { load("iris"); }

 protected:
  static std::string on_iris(const std::string& qualifiers) {
    return "discrim(iris, col=(1,,4), group=5, " + qualifiers + ")";
  }
};

// R: MASS::lda, and mahalanobis and solve with the pooled covariance matrix.

TEST_F(Discrim, ListsTheMisclassifiedRows) {
  // A row goes to the group at the smallest distance. Row 134 lies 5.25 from versicolor but 7.24
  // from virginica, its own species, so it is listed.
  EXPECT_TRUE(cells_near(part_of(on_iris("data=1"), 2, 3, 1),
                         {{71, any, any, 130.862383, 8.669699, 6.506762},
                          {84, any, any, 149.030314, 8.439263, 4.864465},
                          {134, any, any, 133.066767, 5.252891, 7.235931}}));
  EXPECT_EQ(results(), "");
  const std::string text = run(on_iris("observe=((1,2,3,'a');(5,3,1,0.2))"));
  EXPECT_THAT(text, HasSubstr("\n3 Incorrect Classifications out of 150 (  2% misclassified)\n"
                              "Generalised distances from group means\n"));
  EXPECT_THAT(squeezed(text), HasSubstr("134 virginica versicolor 133.06"));
  EXPECT_THAT(squeezed(text), HasSubstr("Row Allocated 1 2 3\n\n1 setosa 6.09328"));
}

TEST_F(Discrim, CountsWithPriors) {
  EXPECT_EQ(text_of(on_iris("class=1, data=1, prior=(0.1,0.1,0.8)")),
            "Actual %correct setosa versicolor virginica; setosa 100 50 0 0; "
            "versicolor 92 0 46 4; virginica 100 0 0 50; Total 97.3333 50 46 54");
  // These priors must change nothing. Were the 0 taken as it stands, no flower could go to setosa
  // and its 50 rows would join the list.
  EXPECT_EQ(eval(on_iris("data=1, prior=(0,1,7)")), eval(on_iris("data=1")));
}

TEST_F(Discrim, GivesClassificationFunctions) {
  // The first row is the constant, with the log of the prior in it. For setosa, half the sum of
  // mean times coefficient is 85.2099, and log(1/3) = -1.0986 makes it -86.3085.
  EXPECT_CELLS(on_iris("load=1, data=1"), {{-86.30847, -72.85261, -104.36832},
                                           {23.54417, 15.698209, 12.44585},
                                           {23.58787, 7.072510, 3.68528},
                                           {-16.43064, 5.211451, 12.76654},
                                           {-17.39841, 6.434229, 21.07911}});
  EXPECT_THAT(results(), HasSubstr("Incorrect"));
  EXPECT_THAT(run(on_iris("load=1")), testing::StartsWith("\nClassification function\n"));
}

TEST_F(Discrim, GivesCanonicalVariates) {
  EXPECT_TRUE(near_but_for_signs(eval(on_iris("load=2, data=1")), {{0.06840592, 0.00198791},
                                                                   {0.12656121, 0.17852670},
                                                                   {-0.18155288, -0.07686357},
                                                                   {-0.23180286, 0.23417227}}));
  EXPECT_THAT(squeezed(run(on_iris("load=2"))), HasSubstr("p-value 0.00000000 0.00000006"));
}

TEST_F(Discrim, ScoresDoNotDependOnUnits) {
  for (const std::string units : {"1", "(1e-9,1,1e9,1)"}) {
    const grid scores = eval("discrim((iris[?;(1,,4)]*" + units + ", iris[?;5]), col=(1,,4), " +
                             "group=5, load=3, observe=(5,3,1,0.2)*" + units + ")");
    // An assertion that ends the test, since front() and back() need rows: 150 flowers and the one
    // observation.
    ASSERT_EQ(scores.size(), 151);
    EXPECT_TRUE(near_but_for_signs({scores.front(), scores.back()},
                                   {{any, 0.4912998, 0.5742073}, {4, 0.4937997, 0.5154906}}));
  }
}

TEST_F(Discrim, UsesCompleteRowsAndBreaksTiesByOrder) {
  set("$x", {{missing, 5}, {9, missing}, {0, 1}, {2, 1}, {2, 2}, {4, 2}});
  // Rows are numbered after the incomplete ones are dropped. The groups have means 1 and 3 and
  // pooled variance 2, so a value of 2 is 1/2 from both and goes to the first group, which is
  // wrong only for row 3.
  EXPECT_EQ(text_of("discrim($x, col=1, group=2, data=1)"),
            "Row Actual Incorrect 1 2; 3 2 1 0.5 0.5");
}

TEST_F(Discrim, RefusesBadRequests) {
  EXPECT_EQ(error_of("discrim(iris, col=1)"), 27);
  EXPECT_EQ(error_of(on_iris("prior=(0.5,0.5)")), 27);
  EXPECT_EQ(error_of(on_iris("observe=(1,2)")), 26);
  // Without col the grouping column is a variable too. It is constant within its groups, so the
  // pooled covariance matrix is singular.
  EXPECT_EQ(error_of("discrim(((1,0.1);(2,0.1);(4,0.1);(3,0.7);(5,0.7)), group=2)"), 45);
  EXPECT_EQ(error_of("discrim(iris[1,,50], col=1, group=5)"), 20);
  EXPECT_EQ(error_of("discrim(iris, group=5)"), 20);
}

}  // namespace
}  // namespace durvomat
