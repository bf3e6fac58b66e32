/*
 * Checks the array and vector store by calling its vec_ and arr_ functions directly, and in places
 * through engine statements. Vectors are the columns of arrays, and arrays may share them through
 * links; a directory holds the arrays and their names. Rows and columns count from 1. Several
 * tests depend on which array_ptr or vector_ptr is still in scope, because that decides what is
 * shared, writable or used up.
 */
#include "store/array.h"

#include <numeric>

#include "store/selection.h"
#include "store/sorting.h"
#include "store/strings.h"
#include "support/engine_test.h"
#include "support/failures.h"

namespace durvomat {
namespace {

using testing::ElementsAre;
using Array = engine_test;

TEST_F(Array, MisuseOfAVectorIsAnInternalError) {
  const vector_ptr v = vec_new(5);
  EXPECT_EQ(failure_of([&] { vec_get_real(*v, 1); }),
            "21: Internal error: Try to read uninitialized vector (row:5 type:4)");
  // One write makes the whole vector readable: row 5, not written itself, then reads 0.
  vec_put_real(*v, 1, 7);
  EXPECT_EQ(vec_get_real(*v, 5), 0);
  EXPECT_EQ(failure_of([&] { vec_get_real(*v, 6); }),
            "21: Internal error: Access violation type(4) vec[5] - 6");
  EXPECT_EQ(failure_of([&] { vec_get<int>(*v, 1); }), "21: Internal error: Wrong data type");
  vector_ptr link = vec_share(*v);
  EXPECT_EQ(failure_of([&] { vec_put_real(*v, 1, 8); }),
            "21: Internal error: Try written to a protected vector (row:5 type:4)");
  link.reset();
  vec_put_real(*v, 1, 8);
}

TEST_F(Array, CopiesOverlappingRangesAcrossBlocks) {
  for (const element_type type : {element_type::integer, element_type::word}) {
    const vector_ptr v = vec_new(9000, type);
    std::vector<int> numbers(9000);
    std::iota(numbers.begin(), numbers.end(), 1);
    vec_write_bytes(*v, type, 1, std::as_bytes(std::span(numbers)));
    // Rows 1 to 8998 move to rows 3 to 9000 of the same vector, so row i must end up with i - 2. A
    // cell by cell copy from the front would spoil its own source: row 3 gets 1, and row 5 would
    // then receive that 1 instead of 3.
    vec_copy_range(*v, 3, *v, 1, 8998);
    const vector_ptr longer = vec_resize(*v, 9001);
    vec_read_bytes(*longer, type, 1, std::as_writable_bytes(std::span(numbers)));
    for (int i = 3; i <= 9000; ++i) ASSERT_EQ(numbers[i - 1], i - 2);
  }
}

TEST_F(Array, AColumnCostsFourBytesACell) {
  const std::int64_t before = mem_bytes_in_use();
  const array_ptr a = arr_new(max_rows, 10);
  EXPECT_LT(mem_bytes_in_use() - before, max_rows * 10 * 4 + 2000);
}

TEST_F(Array, LimitsAreCounts) {
  EXPECT_EQ(failure_of([] { vec_new(max_rows + 1); }),
            "39: Entries out of range, at most 32700 elements");
  // widest stays in scope to keep the vectors used up. Empty arrays can still be made then, which
  // lets the loop below reach the directory limit.
  const array_ptr widest = arr_new(1, max_vectors);
  EXPECT_EQ(failure_of([] { vec_new(1); }), "39: Entries out of range, too many vectors");
  std::vector<array_ptr> arrays;
  while (arr_directory().size() < max_arrays) arrays.push_back(arr_empty());
  EXPECT_EQ(failure_of(arr_empty), "39: Entries out of range, too many directory entries");
}

TEST_F(Array, ANameHasOneBearerWhateverItsCase) {
  const array_ptr first = arr_scalar(1), second = arr_scalar(2);
  arr_set_name(*first, "x");
  // Another spelling of its own name leaves the first spelling in place, but giving the name to
  // second takes it away from first.
  arr_set_name(*first, "X");
  EXPECT_EQ(arr_name(*first), "x");
  arr_set_name(*second, "X");
  EXPECT_EQ(arr_find("x").get(), second.get());
  EXPECT_FALSE(arr_is_named(*first));
  EXPECT_EQ(arr_get(*first, 1, 1), 1);
  arr_set_name(*second, "y");
  EXPECT_FALSE(arr_find("x"));
}

TEST_F(Array, ResizesAndCopiesOnWrite) {
  set("$a", {{1, 2}, {3, 4}});
  const array_ptr alias = arr_alias(*arr_find("$a"));
  // The write goes to a column of alias's own, so $a still has 1 there and not 9.
  vec_put_real(arr_unshare_col(*alias, 1), 1, 9);
  arr_resize(arr_find("$a"), 3, 3);
  EXPECT_TRUE(
      cells_near(cells_of("$a"), {{1, 2, missing}, {3, 4, missing}, {missing, missing, missing}}));
}

TEST_F(Array, TheCleanUpFindsWhatWasLost) {
  set("$kept", {{1, 2}});
  // release() gives up the pointer without freeing its target, which is how the array and the
  // vector get lost.
  arr_alias(*arr_find("$kept")).release();
  vec_new(3).release();
  blk_alloc(10);
  vec_collect_garbage(leak_warnings::on);
  blk_release_all(leak_warnings::on);
  EXPECT_EQ(results(),
            "Warning:unreleased array row:1 col:2\n"
            "Warning:unreleased vector row:3,type:4,id:2\n"
            "Warning:unreleased block size:10\n");
  EXPECT_CELLS("$kept", {{1, 2}});
}

TEST_F(Array, SelectsAndRecodes) {
  set("$a", {{5, missing}, {7, 1}, {11, 2}});
  set("$pairs", {{5, 50}});
  set("$intervals", {{0, 10, 1}});
  const array_ptr a = arr_find("$a"), pairs = arr_find("$pairs"),
                  intervals = arr_find("$intervals");
  // 5 matches both the pair and the interval 0 to 10, and the pair wins. 7 falls in the interval;
  // 11 matches neither and stays.
  EXPECT_THAT(vec_values(*vec_recode(vec_arr(*a, 1), {pairs.get(), intervals.get()})),
              ElementsAre(50, 1, 11));
  EXPECT_THAT(vec_values(*vec_recode(vec_arr(*a, 1), {.otherwise = 0})), ElementsAre(0, 0, 0));
  EXPECT_THAT(arr_column(*arr_drop_invalid_rows(*a), 1), ElementsAre(7, 11));
  EXPECT_THAT(arr_column(*arr_insert_col(*a, vec_clone(vec_arr(*a, 2)), 1), 2),
              ElementsAre(5, 7, 11));
  row_mask mask(3, true);
  EXPECT_EQ(arr_mark_empty_rows(*a, std::vector{2}, mask, value_class::number), 2);
  EXPECT_THAT(kept_rows(mask), ElementsAre(2, 3));
}

TEST_F(Array, SortsStablyAcrossClasses) {
  const value column[] = {3, missing, 1, chs_code_of_text("b"), val_make_date(5), 1.0000001, 1};
  // Numbers come first, then dates, texts and missing. 1.0000001 ties with 1, so rows 3, 6 and 7
  // keep their order; an exact comparison would put 7 before 6.
  EXPECT_THAT(srt_order(column), ElementsAre(3, 6, 7, 1, 5, 4, 2));

  load("mtcars");
  run("$cars := mtcars");
  // R: with(mtcars, order(cyl, gear, method = "radix"))
  EXPECT_THAT(arr_sort_rows(*arr_find("$cars"), std::vector{2, 10}),
              ElementsAre(21, 3, 8, 9, 18, 19, 20, 26, 32, 27, 28, 4, 6, 1, 2, 10, 11, 30, 5, 7, 12,
                          13, 14, 15, 16, 17, 22, 23, 24, 25, 29, 31));
}

TEST_F(Array, FindsLevels) {
  const value column[] = {2, missing, 1, 2.0000001};
  EXPECT_THAT(vec_levels(column).values, ElementsAre(1, 2, missing));
  levels present = vec_levels(column, present_classes);
  // The missing cell in row 2 belongs to no level and gets 0; 2.0000001 shares level 2 with row 1.
  EXPECT_THAT(present.of_row, ElementsAre(2, 0, 1, 2));
  add_missing_level(present);
  EXPECT_THAT(present.counts, ElementsAre(1, 2, 0));
}

}  // namespace
}  // namespace durvomat
