// An array is a table of rows by columns whose columns are vectors. Rows and columns count from 1.
//
// Every array is listed in the directory. It lives as long as it has a name or an array_ptr holds
// it, so an operand keeps its value even when its name is given to another array meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "errors/error.h"
#include "store/vector.h"

namespace durvomat {

struct array_handle : counted_record {
  int rows = 0;  // an empty array is 0 x 0
  int cols = 0;
  value name = val_missing_value;  // a string code when the array is named
  counted_table<vector_ptr> columns;

  // The directory's book-keeping.
  int slot = 0;
  mutable int holders = 1;  // the array_ptrs to it
  int uses = 0;             // the running loops that walk or step it; it cannot be deleted
};

// Lets go of an array, which is freed unless it is kept or held elsewhere.
void arr_drop(const array_handle* a) noexcept;

struct array_releaser {
  void operator()(const array_handle* a) const noexcept { arr_drop(a); }
};

using array_ptr = std::unique_ptr<array_handle, array_releaser>;

// One more hold on the same array.
inline array_ptr arr_hold(const array_handle& a) {
  ++a.holders;
  return array_ptr(const_cast<array_handle*>(&a));
}

// ---- Making arrays. A dimension of 0 gives the empty array; one beyond the limits is error 39.

// Without columns: the caller sets each with arr_set_col.
array_ptr arr_alloc(int rows, int cols);

// Of fresh columns, each to be written before it is read.
array_ptr arr_new(int rows, int cols, element_type type = element_type::real);

array_ptr arr_filled(int rows, int cols, value x);
array_ptr arr_scalar(value x);
inline array_ptr arr_empty() { return arr_alloc(0, 0); }

// From cells that lie column after column.
array_ptr arr_from_values(int rows, int cols, std::span<const value> cells);

// An unnamed array that shares the columns of a, and one with copies of them.
array_ptr arr_alias(const array_handle& a);
array_ptr arr_copy(const array_handle& a);

// An array of the given shape, with the cells and labels of a where they fit and missing values
// elsewhere. It takes over a's name.
array_ptr arr_resize(array_ptr a, int rows, int cols);

// ---- Columns and cells.

[[noreturn]] void arr_bad_column(const array_handle& a, int j);

// Column j. Polls the interrupt.
inline const vector_record& vec_arr(const array_handle& a, int j) {
  if (j < 1 || j > a.cols || !a.columns[j - 1]) arr_bad_column(a, j);
  err_check_interrupt();
  return *a.columns[j - 1];
}

inline vector_record& vec_arr(array_handle& a, int j) {
  return const_cast<vector_record&>(vec_arr(static_cast<const array_handle&>(a), j));
}

void arr_set_col(array_handle& a, int j, vector_ptr column);

// Copy on write: column j, made private first if it is shared.
vector_record& arr_unshare_col(array_handle& a, int j);

inline value arr_get(const array_handle& a, int i, int j) { return vec_get_real(vec_arr(a, j), i); }
inline void arr_put(array_handle& a, int i, int j, value x) { vec_put_real(vec_arr(a, j), i, x); }

// With broadcasting: the one row of a one-row array stands for every row, likewise the one column;
// any other cell beyond the array is missing.
inline value arr_get_bcast(const array_handle& a, int i, int j) {
  if (a.rows == 1) i = 1;
  if (a.cols == 1) j = 1;
  return i >= 1 && i <= a.rows && j >= 1 && j <= a.cols ? arr_get(a, i, j) : val_missing_value;
}

// A copy of column j in plain memory.
inline scratch<value> arr_column(const array_handle& a, int j) { return vec_values(vec_arr(a, j)); }

// What stands for an optional column (a weight, a group) that was not chosen.
inline constexpr int no_column = 0;

// A copy of such a column; with no_column, `absent` for every row.
inline scratch<value> arr_column_or(const array_handle& a, int j, value absent) {
  return j == no_column ? scratch<value>(a.rows, absent) : arr_column(a, j);
}

// The labels that stand for the columns, the first for column 1: their own when any has one (the
// others are missing); else the name of a one-column array; else the first column of the names
// array, however long; else none.
scratch<value> arr_column_labels(const array_handle& a);

// Label j of such a list when it has one and that is a string; else the missing value.
value arr_label(std::span<const value> labels, int j);

// The text of that label; else the prefix and j ("Column 3").
std::string arr_label_text(std::span<const value> labels, int j,
                           std::string_view prefix = "Column ");

// ---- The directory. Names are compared ignoring case.

inline bool arr_is_named(const array_handle& a) { return val_is_string(a.name); }
std::string arr_name(const array_handle& a);

// The array of that name, or none.
array_ptr arr_find(std::string_view name);

// The same, or error 14.
array_ptr arr_require(std::string_view name);

// Names an array; another array of that name is deleted first (arr_free).
void arr_set_name(array_handle& a, std::string_view name);

// Changes whenever an array gains, changes or loses its name, so that whoever remembers where a
// name led can tell whether that still holds.
std::uint64_t arr_names_generation();

// Deletes an array: it loses its name, and goes as soon as nothing holds it. Error 8 while a loop
// uses it.
void arr_free(array_handle& a);

// Deletes every array and forgets every text.
void arr_delete_all();

// The array whose first column labels the columns of arrays that have no labels; none when null.
const array_handle* arr_names_array();
void arr_set_names_array(const array_handle* a);

// Whether an array outlives the statement: it has a name, or it is the names array.
inline bool arr_is_kept(const array_handle& a) {
  return arr_is_named(a) || &a == arr_names_array();
}

// Every array. Creating or freeing one changes the list.
std::span<array_handle* const> arr_directory();

// Grows the directory as listing that many arrays would; the limit is the caller's business.
void arr_expect(std::size_t arrays);

// Named arrays first, in the byte order of their names.
void arr_sort_directory();

// Between statements nothing should be left without a name: frees the unnamed arrays and the
// vectors of no array that are.
void vec_collect_garbage(leak_warnings warnings);

}  // namespace durvomat
