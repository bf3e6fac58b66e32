// join: merges two arrays on key columns.
#include <algorithm>
#include <string_view>
#include <vector>

#include "data/commands.h"
#include "data/merge.h"
#include "runtime/arguments.h"
#include "store/selection.h"

namespace durvomat {
namespace {

// Entries at the same position are compared with each other, so read_keys() returns lists of equal
// length.
struct key_lists {
  std::vector<int> from, to;
};

// The first columns of an array, as many as the list `given` for the other array has entries.
std::vector<int> default_keys(const array_handle& a, std::size_t count, std::string_view given) {
  // The error names the other list, since its length is what this array cannot match.
  if (count > static_cast<std::size_t>(a.cols)) err_raise(error_code::qualifier_value, given);
  return one_to(std::max(static_cast<int>(count), 1));
}

key_lists read_keys(const array_handle& first, const array_handle& second) {
  key_lists keys{.from = arg_int_list("from", at_most(first.cols), 1, first.cols),
                 .to = arg_int_list("to", at_most(second.cols), 1, second.cols)};
  // A "to" of 3 and 5 alone makes "from" 1 and 2. With neither given, "from" becomes column 1 and
  // "to" then follows with column 1.
  if (keys.from.empty()) keys.from = default_keys(first, keys.to.size(), "to");
  if (keys.to.empty()) keys.to = default_keys(second, keys.from.size(), "from");
  if (keys.from.size() != keys.to.size()) {
    err_raise(error_code::general, "Different number of keys");
  }
  return keys;
}

merge_options read_options(const array_handle& second, const std::vector<int>& keys) {
  merge_options options{
      .type = arg_enum("type", merge_type::spread),
      .missing_keys = arg_switch("missing"),
  };
  if (options.type == merge_type::spread) {
    // Spread keeps rows with missing keys whether or not the switch is given.
    options.missing_keys = true;
    options.group = arg_column("group", second, no_column);
  }
  arg_end(2, 2);
  // A column of the second array cannot be both key and group.
  if (std::ranges::count(keys, options.group) > 0) err_raise(error_code::qualifier_value, "group");
  return options;
}

}  // namespace

array_ptr join_cmd(const array_handle& data) {
  const array_handle* second = arg_positional(2);
  if (!second || second->cols == 0) err_raise(error_code::insufficient_rows);
  // Keys come before the options, because read_options() needs them for its group check and ends
  // the argument reading with arg_end().
  const key_lists keys = read_keys(data, *second);
  const merge_options options = read_options(*second, keys.to);
  return join_merge({data, keys.from}, {*second, keys.to}, options);
}

}  // namespace durvomat
