#include "support/engine_test.h"

namespace durvomat {
namespace {

class Mst : public engine_test {
 protected:
  // $d: the distances of points on a line, below the diagonal only.
  static void points(const std::vector<double>& x) {
    grid distances(x.size(), std::vector<double>(x.size(), missing));
    for (std::size_t i = 0; i < x.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) distances[i][j] = std::abs(x[i] - x[j]);
    }
    set("$d", distances);
  }

  // The dendrogram with ASCII for its line characters.
  static std::string picture(const std::string& line) {
    const std::string drawn = "\xC4\xB3\xC3\xBF\xD9", plain = "-|+.'";
    std::string text = run(line);
    for (char& c : text) {
      if (const auto k = drawn.find(c); k != drawn.npos) c = plain[k];
    }
    return text;
  }
};

TEST_F(Mst, AgreesWithRInAnyUnits) {
  load("UScitiesD");
  // R: hclust(UScitiesD, "single")$height
  EXPECT_CELLS("mst(UScitiesD, data=1)", {{10, 7, 205},
                                          {5, 8, 347},
                                          {1, 10, 543},
                                          {1, 2, 587},
                                          {1, 6, 604},
                                          {8, 9, 678},
                                          {1, 4, 701},
                                          {3, 5, 831},
                                          {4, 3, 879}});
  EXPECT_EQ(eval("mst(UScitiesD/1e12, data=1)[?;(1,2)]"), eval("mst(UScitiesD, data=1)[?;(1,2)]"));
  EXPECT_THAT(picture("mst(UScitiesD)"), HasSubstr("\nSanFrancis---' +-.   |"));
}

TEST_F(Mst, EqualLengthsKeepDepthFirstOrder) {
  points({0, 1, -1, 2});
  EXPECT_CELLS("mst($d, data=1)", {{1, 2, 1}, {2, 4, 1}, {1, 3, 1}});
}

// A joint of two objects stands two columns right of the joint made before it.
TEST_F(Mst, DrawsClusters) {
  points({0, 1, 10, 12, 50});
  EXPECT_EQ(picture("mst($d)"),
            "1         -.      \n"
            "           +---.  \n"
            "2         -'   +-.\n"
            "3         ---. | |\n"
            "             +-' +\n"
            "4         ---'   |\n"
            "5         -------'\n");

  // Three pairs far apart are three clusters before any two of them join.
  points({0, 1, 1000, 1001, 1100, 1101});
  EXPECT_EQ(picture("mst($d)"),
            "1         -.        \n"
            "           +-------.\n"
            "2         -'       |\n"
            "3         ---.     +\n"
            "             +---. |\n"
            "4         ---'   +-'\n"
            "5         -----. |  \n"
            "               +-'  \n"
            "6         -----'    \n");
}

TEST_F(Mst, DrawsALongChain) {
  std::vector<double> x;
  for (int i = 0; i < 300; ++i) x.push_back(i * i);
  points(x);
  EXPECT_EQ(run("mst($d)").size(), 301 * (10 + 2 * 299 + 1));
}

TEST_F(Mst, RefusesBadMatrices) {
  EXPECT_EQ(error_of("mst(1)"), 17);
  EXPECT_EQ(error_of("mst((1,2))"), 55);
  EXPECT_EQ(error_of("mst(((0,1);('a',0)))"), 20);
}

}  // namespace
}  // namespace durvomat
