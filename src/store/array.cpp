/*
 * Keeps a directory of arrays, a table by slot with an index by name, and makes, names, sorts and
 * frees arrays through it. The makers that fill an array go through of_columns, which takes a bare
 * array from arr_alloc and hands each column to arr_set_col for checking. A new array starts with
 * one hold, which belongs to the array_ptr returned. It is freed in arr_drop when the last hold
 * goes after the name, or in discard when the name goes last; vec_collect_garbage sweeps up what
 * remains.
 */
#include "store/array.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/ascii.h"
#include "platform/module_state.h"
#include "store/strings.h"

namespace durvomat {
namespace {

// The code here keeps arrays[i]->slot equal to i, which lets arr_unregister find an entry without
// a search.
struct array_directory {
  counted_table<array_handle*> arrays;                     // by slot
  std::unordered_map<std::string, array_handle*> by_name;  // the keys are in lower case
  const array_handle* names_array = nullptr;
  std::uint64_t generation = 1;  // of by_name
};

array_directory& directory() { return module_state<array_directory>(); }

// Frees the record; the last array moves into its place.
void arr_unregister(const array_handle* a) noexcept {
  array_directory& d = directory();
  // When the array is itself the last one, these two assignments change nothing and pop_back
  // removes it.
  d.arrays.back()->slot = a->slot;
  d.arrays[a->slot] = d.arrays.back();
  d.arrays.pop_back();
  delete a;
}

void check_not_in_use(const array_handle& a) {
  if (a.uses > 0) err_raise(error_code::active_array, arr_name(a));
}

// Of an array that has just left `by_name`.
void discard(array_handle& a) noexcept {
  ++directory().generation;
  // Without a name the array no longer counts as kept, so if it is still held, the arr_drop of its
  // last hold frees it.
  a.name = val_missing_value;
  if (directory().names_array == &a) directory().names_array = nullptr;
  // The record may be gone after this, so callers must not touch the array again.
  if (a.holders == 0) arr_unregister(&a);
}

// An array whose column j is make_column(j).
array_ptr of_columns(int rows, int cols, auto make_column) {
  array_ptr a = arr_alloc(rows, cols);
  // The bound is a->cols and not cols, because arr_alloc turns a shape such as 0 x 3 into 0 x 0,
  // and arr_set_col would raise an error on that.
  for (int j = 1; j <= a->cols; ++j) arr_set_col(*a, j, make_column(j));
  return a;
}

vector_ptr filled_column(int rows, value x) {
  vector_ptr column = vec_new(rows);
  vec_fill(*column, x);
  return column;
}

void warn_of_leak(leak_warnings warnings, const std::string& what) {
  if (warnings == leak_warnings::on) err_raise(warning_code::general, "unreleased " + what);
}

}  // namespace

void arr_drop(const array_handle* a) noexcept {
  if (--a->holders == 0 && !arr_is_kept(*a)) arr_unregister(a);
}

array_ptr arr_alloc(int rows, int cols) {
  if (rows < 0 || cols < 0) err_raise(error_code::internal, "create negative dimension array");
  if (rows == 0 || cols == 0) rows = cols = 0;
  if (cols > max_columns) err_raise(error_code::out_of_range, "too many vectors");
  counted_table<array_handle*>& arrays = directory().arrays;
  if (arrays.size() == max_arrays) {
    err_raise(error_code::out_of_range, "too many directory entries");
  }

  // The unique_ptr owns the record until it is listed, so a failing push_back leaks nothing. The
  // array_ptr then takes over the hold that `holders` starts with.
  auto a = std::make_unique<array_handle>();
  a->rows = rows;
  a->cols = cols;
  a->columns.resize(cols);
  a->slot = static_cast<int>(arrays.size());
  arrays.push_back(a.get());
  return array_ptr(a.release());
}

array_ptr arr_new(int rows, int cols, element_type type) {
  return of_columns(rows, cols, [&](int) { return vec_new(rows, type); });
}

array_ptr arr_filled(int rows, int cols, value x) {
  return of_columns(rows, cols, [&](int) { return filled_column(rows, x); });
}

array_ptr arr_scalar(value x) {
  array_ptr a = arr_new(1, 1);
  arr_put(*a, 1, 1, x);
  return a;
}

array_ptr arr_from_values(int rows, int cols, std::span<const value> cells) {
  return of_columns(rows, cols, [&](int j) {
    // With 3 rows, column 2 is cells 3 to 5. The span must hold rows * cols cells, since subspan
    // does not check.
    return vec_from_values(cells.subspan(std::size_t(j - 1) * rows, rows));
  });
}

array_ptr arr_alias(const array_handle& a) {
  return of_columns(a.rows, a.cols, [&](int j) { return vec_share(vec_arr(a, j)); });
}

array_ptr arr_copy(const array_handle& a) {
  return of_columns(a.rows, a.cols, [&](int j) { return vec_clone(vec_arr(a, j)); });
}

array_ptr arr_resize(array_ptr a, int rows, int cols) {
  if (rows == a->rows && cols == a->cols) return a;
  // A negative dimension becomes 0 and so gives 0 x 0, for which the lambda below, with its
  // unclamped `rows`, does not run. Going from 3 x 2 to 5 x 3 gives two columns of 3 old cells and
  // 2 missing ones, then a column of 5 missing ones.
  array_ptr resized = of_columns(std::max(rows, 0), std::max(cols, 0), [&](int j) {
    if (j <= a->cols && rows == a->rows) return vec_share(vec_arr(*a, j));
    vector_ptr column = filled_column(rows, val_missing_value);
    if (j <= a->cols) vec_copy(*column, vec_arr(*a, j), std::min(rows, a->rows));
    return column;
  });
  // Taking the name discards the old array, but the parameter `a` still holds it until the return.
  // Error 8 comes from here when a loop uses the old array.
  if (arr_is_named(*a)) arr_set_name(*resized, arr_name(*a));
  return resized;
}

void arr_bad_column(const array_handle& a, int j) {
  err_raise(error_code::internal, "vec_arr(" + std::to_string(a.cols) + ") - " + std::to_string(j));
}

void arr_set_col(array_handle& a, int j, vector_ptr column) {
  if (a.cols == 0) err_raise(error_code::internal, "access null array");
  // Each column must have as many cells as the array has rows; a null column is refused too.
  if (j < 1 || j > a.cols || !column || column->length != a.rows) arr_bad_column(a, j);
  a.columns[j - 1] = std::move(column);
}

vector_record& arr_unshare_col(array_handle& a, int j) {
  // The clone replaces the column in this array only. A reference to the column taken before the
  // call still leads to the shared vector.
  if (vec_arr(a, j).links > 1) arr_set_col(a, j, vec_clone(vec_arr(a, j)));
  return vec_arr(a, j);
}

scratch<value> arr_column_labels(const array_handle& a) {
  scratch<value> labels(a.cols);
  for (int j = 1; j <= a.cols; ++j) labels[j - 1] = vec_arr(a, j).name;
  // One labelled column is enough to rule out the fallbacks below, even for its unlabelled
  // neighbours.
  if (std::ranges::any_of(labels, val_is_string)) return labels;
  if (a.cols == 1 && arr_is_named(a)) return {a.name};
  const array_handle* names = arr_names_array();
  return names && names->cols > 0 ? arr_column(*names, 1) : scratch<value>();
}

value arr_label(std::span<const value> labels, int j) {
  const bool present = j >= 1 && j <= std::ssize(labels) && val_is_string(labels[j - 1]);
  return present ? labels[j - 1] : val_missing_value;
}

std::string arr_label_text(std::span<const value> labels, int j, std::string_view prefix) {
  const value label = arr_label(labels, j);
  // With a names array of two rows, column 3 finds no label and becomes "Column 3".
  return val_is_string(label) ? chs_text_of_code(label) : std::string(prefix) + std::to_string(j);
}

std::string arr_name(const array_handle& a) { return chs_text_of_code(a.name); }

array_ptr arr_find(std::string_view name) {
  const auto entry = directory().by_name.find(to_lower(name));
  return entry == directory().by_name.end() ? nullptr : arr_hold(*entry->second);
}

array_ptr arr_require(std::string_view name) {
  array_ptr a = arr_find(name);
  if (!a) err_raise(error_code::no_such_variable, name);
  return a;
}

void arr_set_name(array_handle& a, std::string_view name) {
  // Whatever can fail comes first, so that a failure loses no array.
  const value code = chs_code_of_text(name);
  // A text that yields no string code leaves the array with the name it had.
  if (!val_is_string(code)) return;
  const std::string old_key = arr_is_named(a) ? to_lower(arr_name(a)) : std::string();
  auto& by_name = directory().by_name;
  // The key comes from the text of the code, not from `name`, so that arr_free, which builds it
  // from arr_name, finds the same entry.
  const auto [entry, is_new] = by_name.try_emplace(to_lower(chs_text_of_code(code)), &a);
  if (!is_new) {
    // The array already has this name, perhaps in other case: renaming "abc" to "ABC" keeps the
    // spelling "abc".
    if (entry->second == &a) return;
    check_not_in_use(*entry->second);
    // The entry leads to the new array before the old one is discarded, as discard requires.
    discard(*std::exchange(entry->second, &a));
  }
  if (arr_is_named(a)) by_name.erase(old_key);
  a.name = code;
  ++directory().generation;
}

void arr_free(array_handle& a) {
  check_not_in_use(a);
  directory().by_name.erase(to_lower(arr_name(a)));
  discard(a);
}

void arr_delete_all() {
  auto& by_name = directory().by_name;
  // All are checked before the first is discarded, so that an array in use raises its error while
  // the directory is still whole.
  for (const auto& [key, a] : by_name) check_not_in_use(*a);
  for (const auto& [key, a] : by_name) discard(*a);
  by_name.clear();
  ++directory().generation;
  arr_set_names_array(nullptr);
  chs_clear_all();
}

std::uint64_t arr_names_generation() { return directory().generation; }

const array_handle* arr_names_array() { return directory().names_array; }

void arr_set_names_array(const array_handle* a) {
  // This hold keeps the former names array alive until the pointer has moved on. When it goes at
  // the end of the function, arr_drop frees that array if nothing else keeps it.
  const array_ptr former = arr_names_array() ? arr_hold(*arr_names_array()) : nullptr;
  directory().names_array = a;
}

std::span<array_handle* const> arr_directory() { return directory().arrays; }

void arr_expect(std::size_t arrays) { tbl_grow_as_pushed(directory().arrays, arrays); }

void arr_sort_directory() {
  // A comparison can fail (the texts may be on disk), so a copy is sorted.
  scratch<array_handle*> sorted(arr_directory().begin(), arr_directory().end());
  // The sort is stable, so arrays that compare equal, such as the unnamed ones, keep their order.
  std::ranges::stable_sort(sorted, [](const array_handle* a, const array_handle* b) {
    return val_compare(a->name, b->name) < 0;
  });
  for (int slot = 0; array_handle * a : sorted) directory().arrays[a->slot = slot++] = a;
}

void vec_collect_garbage(leak_warnings warnings) {
  // Both walks go backward, because a removal moves the last entry into the hole.
  for (auto slot = std::ssize(arr_directory()); slot-- > 0;) {
    const array_handle& a = *arr_directory()[slot];
    // The holders are not consulted: no array_ptr to an unnamed array may be in use when this
    // runs, unless it is the names array.
    if (arr_is_kept(a)) continue;
    warn_of_leak(warnings,
                 "array row:" + std::to_string(a.rows) + " col:" + std::to_string(a.cols));
    arr_unregister(&a);
  }

  // The links are counted afresh from the columns of the remaining arrays, so a vector shared by
  // two columns ends with 2 and one that belongs to no array with 0.
  for (const vector_record* v : vec_table()) v->links = 0;
  for (const array_handle* a : arr_directory()) {
    for (const vector_ptr& column : a->columns) ++column->links;
  }
  for (auto slot = std::ssize(vec_table()); slot-- > 0;) {
    const vector_record& v = *vec_table()[slot];
    if (v.links > 0) continue;
    // A vector goes with its last link, so this one is made only to be dropped at the end of the
    // pass, after the warning has read the record.
    const vector_ptr last_link = vec_share(v);
    warn_of_leak(warnings, "vector row:" + std::to_string(v.length) + ",type:" +
                               std::to_string(int(v.type)) + ",id:" + std::to_string(v.slot));
  }
}

}  // namespace durvomat
