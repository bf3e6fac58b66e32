/*
 * Carries out the longer directives: each action parses the text of its argument and then changes
 * the session, the settings, the output channel or the array directory. Option texts are read from
 * the front by read_option and read_count, which shorten the text as they go until it is empty.
 * Errors are raised where they are found, so whatever an action did before that point stays done.
 */
#include "language/directive_actions.h"

#include <optional>
#include <string>
#include <utility>

#include "data/data_file.h"
#include "data/data_reader.h"
#include "data/field_spec.h"
#include "data/inline_data.h"
#include "graphics/devices/device.h"
#include "language/dialogue.h"
#include "language/expression_compiler.h"
#include "language/session.h"
#include "platform/files.h"
#include "runtime/output.h"
#include "runtime/table.h"
#include "store/parse.h"

namespace durvomat {
namespace {

constexpr int most_include_files = 9;
constexpr int plain_line_width = 76;

// ---- Options: name=value, separated by blanks. The readers move `rest` past what they read.

struct option {
  // A struct rather than a bare text, so that cmd_find_abbreviated can search options by name as
  // it does the directive table.
  std::string_view name;
};

// Drops n characters and the blanks after them. The option loops depend on this: trailing blanks
// must not keep the text from becoming empty.
void consume(std::string_view& rest, std::size_t n) {
  rest.remove_prefix(val_skip_blanks(rest, n));
}

// The full name of the option that comes next.
std::string_view read_option(std::string_view& rest, std::span<const option> options) {
  const option* found = cmd_find_abbreviated(options, rest);
  if (!found) err_raise(error_code::invalid_qualifier, rest);
  consume(rest, leading_identifier(rest).size());
  return found->name;
}

int read_count(std::string_view& rest, std::string_view option_name) {
  const auto count = val_parse_uint(rest);
  if (!count) err_raise(error_code::qualifier_value, option_name);
  consume(rest, count->end);
  return count->result;
}

// Expects an equals sign and a value after each option name. An option that is left out keeps the
// default of device_request.
device_request cmd_device_options(std::string_view rest) {
  constexpr option options[] = {{"file"}, {"lands"}, {"type"}};
  device_request request;
  while (!rest.empty()) {
    const std::string_view name = read_option(rest, options);
    if (!rest.starts_with('=') || val_skip_blanks(rest, 1) == rest.size()) {
      err_raise(error_code::qualifier_value, name);
    }
    consume(rest, 1);
    if (name == "file") {
      // The extension depends on the type read so far, so type has to stand before file for .wpg
      // to be chosen.
      request.file_name = fio_default_ext(rest, request.type == device_type::wpg ? ".wpg" : ".out");
      rest = after_first_word(rest);
    } else if (name == "lands") {
      // Any count but 0 turns landscape on.
      request.landscape = read_count(rest, name) != 0;
    } else if (const int type = read_count(rest, name); type <= int(device_type::wpg)) {
      request.type = static_cast<device_type>(type);
    }
  }
  return request;
}

// A word with a leading $ names an array exactly. Any other word gets .dat when it has no dot and
// no array bears it as it stands: trial becomes trial.dat. With such a word, the array of its
// column names goes too, if there is one.
void delete_one(std::string_view word) {
  const bool is_file = !word.starts_with('$');
  std::string name(word);
  if (is_file && !arr_find(name) && name.find('.') == name.npos) name += ".dat";
  arr_free(*arr_require(name));
  if (!is_file) return;
  if (const array_ptr labels = arr_find(dat_names_path(name))) arr_free(*labels);
}

std::string cmd_on_off(bool on) { return on ? "ON" : "OFF"; }

std::string status_report() {
  // Indexed by the value of date_order, so the texts must keep the order of that enumeration.
  constexpr const char* date_orders[] = {"mmddyyyy", "ddmmyyyy", "yyyymmdd"};
  const engine_settings& set = cmd_settings;
  // References, not copies: the report shows the files that are open at the moment of the call. An
  // echo that is on without a file of its own is reported as ON.
  const std::optional<file>&echo = cmd_session().echo_file, &output = out_channel().output_copy;
  const std::pair<const char*, std::string> lines[] = {
      {"command : ", set.echo && echo ? echo->name() : cmd_on_off(set.echo)},
      {"decimal : ", std::to_string(val_settings.default_decimals)},
      {"double  : ", cmd_on_off(val_settings.double_precision)},
      {"field   : ", dat_field_text().value_or("NONE")},
      {"format  : ", !set.fixed_layout ? "OFF"
                                       : "space = " + std::to_string(set.column_space) +
                                             "   width = " + std::to_string(set.line_width)},
      {"date    : ", date_orders[int(val_settings.date_order)]},
      {"header  : ", cmd_on_off(set.header)},
      {"memory  : ", std::to_string(mem_bytes_in_use()) + " used  and " +
                         std::to_string(mem_os_available()) + " in DOS"},
      {"name    : ", arr_names_array() ? arr_name(*arr_names_array()) : "NONE"},
      {"output  : ", output ? output->name() : "NONE"},
      {"screen  : ", cmd_on_off(out_channel().screen_copy)},
      {"trace   : ", cmd_on_off(set.trace)},
      {"verify  : ", cmd_on_off(set.verify)},
  };
  std::string report;
  for (const auto& [title, content] : lines) report += title + content + '\n';
  return report;
}

}  // namespace

void cmd_change_directory(std::string_view argument) {
  out_close(out_channel().results_file);  // the next line goes to the new directory's
  const std::string_view directory = first_word(argument);
  if (!sys_change_directory(sys_path(directory))) err_raise(error_code::system, directory);
}

void cmd_data(std::string_view argument) {
  // A text that starts with no file name is refused, except when it begins with a dot or a slash,
  // as a path may.
  if (con_scan_file_name(argument) == 0 && argument.find_first_of("./") != 0) {
    err_raise(error_code::cannot_open_output, argument);
  }
  const std::size_t equals = val_find_char(argument, 0, '=');
  const std::string_view name = first_word(argument.substr(0, equals));
  int columns = 1;
  // A name alone means one column. Once anything follows it, a number must stand after the equals
  // sign: trial col=3 gives 3, while trial col=x gives 0, which the range check below turns into
  // an error.
  if (val_skip_blanks(argument, name.size()) < argument.size()) {
    const auto count = val_parse_uint(argument, equals + 1);
    columns = count ? count->result : 0;
  }
  if (columns < 1 || columns > max_columns) err_raise(error_code::qualifier_value, "col");
  dat_inline_data(name, columns, [] { cmd_prompt("data"); });
}

void cmd_delete(std::string_view argument) {
  if (first_word(argument) == "*") return arr_delete_all();
  // The words are handled one at a time, so an error at one of them leaves the arrays before it
  // already freed.
  for (; !argument.empty(); argument = after_first_word(argument)) delete_one(first_word(argument));
}

void cmd_device(std::string_view argument) {
  // The open device is closed before the options are read, so it is gone even when they turn out
  // to be wrong.
  gr_close_device();
  gr_open_device(cmd_device_options(argument));
}

void cmd_format(std::string_view argument) {
  // An empty argument ends the fixed layout and brings back a space of 1 and a width of 76. With
  // options, a setting that is not named keeps its earlier value.
  cmd_settings.fixed_layout = !argument.empty();
  if (argument.empty()) {
    cmd_settings.column_space = 1;
    cmd_settings.line_width = plain_line_width;
  }
  constexpr option options[] = {{"separ"}, {"width"}};
  while (!argument.empty()) {
    const std::string_view name = read_option(argument, options);
    const std::size_t equals = argument.find('=');
    if (equals == argument.npos) err_raise(error_code::invalid_qualifier, "");
    consume(argument, equals + 1);
    const int count = read_count(argument, name);
    // A wider space would make fields that a data file's specification cannot describe.
    if (name == "separ" && count > max_text_length) err_raise(error_code::qualifier_value, name);
    (name == "separ" ? cmd_settings.column_space : cmd_settings.line_width) = count;
  }
}

void cmd_include(std::string_view argument) {
  // The test for equality is enough as long as files are added one by one: with nine open, the
  // tenth is refused.
  if (cmd_session().include_files.size() == most_include_files) {
    err_raise(error_code::includes_too_deep);
  }
  std::string name = fio_default_ext(argument, ".cmd");
  // The .cmd name has precedence. If neither file exists, cmd_open_include is left to deal with
  // the .inc name.
  if (!fio_exists(name)) name = fio_default_ext(argument, ".inc");
  cmd_open_include(name);
}

array_ptr cmd_find_labels(std::string_view argument) {
  if (argument.empty()) return nullptr;
  // A $ word must name an array in memory. Another text becomes a path ending in .nam by default,
  // which is looked up among the arrays first and read from disk only if it is not there.
  if (argument.starts_with('$')) return arr_require(first_word(argument));
  const std::string path = fio_default_ext(argument, ".nam", max_array_name_length);
  array_ptr in_memory = arr_find(path);
  return in_memory ? std::move(in_memory) : dat_read_file(path, {.labels = false});
}

void cmd_name(std::string_view argument) { arr_set_names_array(cmd_find_labels(argument).get()); }

void cmd_label(std::string_view array_name, const array_handle* labels) {
  const array_ptr a = arr_require(array_name);
  // The list is empty both when labels is null and when it has no columns; the test at the end of
  // the loop tells the two apart.
  const scratch<value> list =
      labels && labels->cols > 0 ? arr_column(*labels, 1) : scratch<value>();
  for (int j = 1; j <= a->cols; ++j) {
    // A shared column without a label gets this one in every array that shares it.
    vector_record& column =
        val_is_string(vec_arr(*a, j).name) ? arr_unshare_col(*a, j) : vec_arr(*a, j);
    const value label = arr_label(list, j);
    // Without labels the name is overwritten unconditionally, which clears it. With labels, an
    // entry that is no string leaves the column's name alone.
    if (!labels || val_is_string(label)) column.name = label;
  }
}

void cmd_open_output(std::string_view argument) {
  results_channel& channel = out_channel();
  // This has to be tested before out_close, or an output file that was open could no longer be
  // told from none.
  if (!channel.output_copy) channel.screen_copy = true;
  out_close(channel.output_copy);
  if (argument.empty()) return;
  channel.output_copy = fio_open(fio_default_ext(argument, ".out"), file_mode::write);
}

void arr_list_directory() {
  // With no arrays there is no table to print, and chs_clear_all runs instead.
  if (arr_directory().empty()) return chs_clear_all();
  // Sorts the directory itself, not a copy, so the new order outlasts the listing.
  arr_sort_directory();
  table listing({"Name", "Rows", "Cols"});
  listing.style.line_width = 999;
  for (const array_handle* a : arr_directory()) {
    listing.add_row({arr_is_named(*a) ? as_is(a->name) : "_internal", a->rows, a->cols});
  }
  listing.print();
}

void cmd_status() {
  // Built before the file is detached; afterwards the output line of the report would read NONE.
  const std::string report = status_report();
  // The report never reaches the `output` file.
  struct detachment {
    // The file is moved out for the length of the call, and the destructor puts it back even if
    // out_puts throws.
    std::optional<file> output = std::exchange(out_channel().output_copy, std::nullopt);
    ~detachment() { out_channel().output_copy = std::move(output); }
  } detached;
  out_puts(report);
}

}  // namespace durvomat
