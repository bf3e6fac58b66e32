#include "data/data_writer.h"

#include <algorithm>
#include <string>

#include "data/data_file.h"
#include "data/data_forms.h"
#include "platform/files.h"
#include "runtime/settings.h"

namespace durvomat {
namespace {

// The content of the array's names file; empty when no column has a label.
std::string names_text(const array_handle& a) {
  scratch<value> labels(a.cols);
  for (int j = 1; j <= a.cols; ++j) labels[j - 1] = vec_arr(a, j).name;
  std::string text;
  if (std::ranges::any_of(labels, val_is_string)) {
    dat_write_array(*arr_from_values(a.cols, 1, labels), header_lines::on,
                    [&](std::string_view lines) { text += lines; });
  }
  return text;
}

bool is_same_file(std::string_view a, std::string_view b) {
  return equal_ignoring_case(sys_path(a), sys_path(b));
}

// Error 8 when a loop uses the array that stands for a file which `a` is about to replace.
void check_replaceable(const std::string& path, const array_handle& a) {
  const array_ptr cached = arr_find(path);
  if (cached && cached.get() != &a && cached->uses > 0) err_raise(error_code::active_array, path);
}

void write_data_file(array_handle& a, const std::string& path) {
  // What can be refused is refused before either file is touched.
  const std::string names_path = dat_names_path(path);
  const std::string names = is_same_file(path, names_path) ? "" : names_text(a);
  check_replaceable(path, a);
  if (!names.empty()) check_replaceable(names_path, a);
  const bool keeps_other_name = arr_is_named(a) && !equal_ignoring_case(arr_name(a), path);
  const array_ptr cached = keeps_other_name ? arr_alias(a) : arr_hold(a);

  fio_replace(path, [&](file& to) {
    dat_write_array(a, cmd_settings.header ? header_lines::on : header_lines::off,
                    [&](std::string_view lines) { to.write(lines); });
  });
  arr_set_name(*cached, path);

  if (names.empty()) return;
  fio_replace(names_path, [&](file& to) { to.write(names); });
  if (const array_ptr stale = arr_find(names_path)) arr_free(*stale);
}

}  // namespace

void dat_store_array(array_handle& a, std::string_view target) {
  if (!target.starts_with('$')) {
    write_data_file(a, dat_data_path(target));
  } else if (arr_is_named(a) && arr_name(a).starts_with('$')) {
    arr_set_name(*arr_alias(a), target);
  } else {
    arr_set_name(a, target);
  }
}

}  // namespace durvomat
