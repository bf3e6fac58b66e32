/*
 * Checks the number formatter of the character plot axes against exact strings, then runs the
 * printing plot commands on extreme values and limits. The second test looks at no output: a call
 * passes if it returns success.
 */
#include "graphics/character_plot_test.h"

#include "graphics/character_plot.h"

namespace durvomat {
namespace {

using CharacterPlots = character_plot_test;

TEST_F(CharacterPlots, AxisNumbersAreNeverCutToAnotherMagnitude) {
  const std::pair<double, std::string> cases[] = {
      {0, "     0"},      {500000, "500000"},   {1e6, "   1e6"},     {-1e5, "  -1e5"},
      {1e30, "  1e30"},   {12.34567, "12.345"}, {2e-5, "  2e-5"},    {1234567, "      "},
      {1.5e-4, "1.5e-4"}, {2e-4, "0.0002"},     {-1.5e-4, "      "}, {1.25e-4, "0.0001"}};
  // The field is six characters wide. Digits are cut, not rounded: 12.34567 gives 12.345. Where
  // even the short form -1.5e-4 needs seven characters, the field stays blank.
  for (const auto& [number, text] : cases) EXPECT_EQ(gr_axis_number(number, {6, 6}), text);
  EXPECT_EQ(gr_axis_number(6e-9, {10}), "      6e-9");  // not rounded up to 0.00000001
}

TEST_F(CharacterPlots, ExtremeDataAndLimitsEnd) {
  use_double_precision();
  const std::vector<double> ends[] = {{1e20, 1e20},   {-3e29, 3e29},    {0, 5e-324},
                                      {-1e-30, 1e29}, {1e15, 1e15 + 1}, {-1e15 - 1, -1e15}};
  // Each pair fills two columns, once in each order.
  for (const std::vector<double>& x : ends) {
    set("$x", {{x[0], x[1], 0.5}, {x[1], x[0], 0.25}});
    for (const char* line :
         {"histogram($x, percent=3, eps=1e29)", "histogram($x, data=1, percent=2)",
          "histogram($x, min=-1e29, width=11)", "freqplot($x, height=10000)", "freqplot($x)",
          "boxplot($x, pool=1, dx=100)", "boxplot($x, min=0, max=1e-20)", "plot($x, dx=20, wid=11)",
          "plot($x, xmin=5, xmax=-5)", "splot($x, max=1e-20, nrisk=1)",
          "splot($x, max=1e20, step=2, nrisk=1)"}) {
      EXPECT_EQ(call(line), success) << line << " on " << x[0] << ", " << x[1];
    }
  }
}

}  // namespace
}  // namespace durvomat
