/*
 * Fills an argument table by hand and checks what the readers return and which failures they
 * raise. The readers take only a qualifier's name, so the fixture's table must exist while they
 * run.
 */
#include "runtime/arguments.h"

#include "support/engine_test.h"
#include "support/failures.h"

namespace durvomat {
namespace {

using testing::ElementsAre;

class Arguments : public engine_test {
 protected:
  void give(const std::string& name, const std::vector<value>& list) {
    table_.qualifiers.push_back({name, arr_from_values(1, list.size(), list)});
  }

 private:
  argument_table table_;
};

TEST_F(Arguments, AnAbbreviationGoesToTheFirstReaderThatItBegins) {
  // C goes to count, whatever its case, and 2.0000001 is near enough to 2. That leaves columns
  // with its default, since columnsx is longer than the name.
  give("C", {2.0000001});
  give("columnsx", {1});
  give("empty", {});
  EXPECT_EQ(arg_int("count", 1, 5, 0), 2);
  EXPECT_EQ(arg_int("columns", 1, 5, 9), 9);
  EXPECT_TRUE(arg_switch("empty", true));
  EXPECT_EQ(failure_of([] { arg_end(); }), "25: Invalid qualifier columnsx");
}

TEST_F(Arguments, ListsFollowTheirCountRule) {
  const auto read = [&](const std::vector<value>& list, count_rule rule) {
    give("q", list);
    return arg_int_list("q", rule, 1, 9);
  };
  // A single value is repeated to fill the count, and exactly(3) drops a surplus that at_most
  // refuses.
  EXPECT_THAT(read({4}, exactly(3)), ElementsAre(4, 4, 4));
  EXPECT_THAT(read({1, 2, 3, 4}, exactly(3)), ElementsAre(1, 2, 3));
  EXPECT_EQ(failure_of([&] {
              read({1, 2}, exactly(3));
            }),
            "26: Invalid qualifier dimension in q, must have 3 columns");
  EXPECT_EQ(failure_of([&] {
              read({1, 2}, at_most(1));
            }),
            "26: Invalid qualifier dimension in q, at most 1 columns");
  EXPECT_EQ(failure_of([&] { read({2.5}, any_count); }),
            "27: Invalid or conflicting qualifier values in q");
}

}  // namespace
}  // namespace durvomat
