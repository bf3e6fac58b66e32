/*
 * Parses a field specification by recursive descent and turns the characters of single fields into
 * cells. Groups are expanded while they are read, so the resulting items form a flat list. The
 * current specification and its text live together in the module state, where dat_field_spec
 * replaces both at once. Converting a field does not consult that state: the caller passes the
 * type.
 */
#include "data/field_spec.h"

#include <utility>

#include "errors/error.h"
#include "platform/module_state.h"
#include "store/strings.h"
#include "store/vector.h"

namespace durvomat {
namespace {

constexpr int max_count = 32700;
constexpr int max_group_depth = 100;

struct field_directive {
  std::optional<std::string> text;  // none while no specification is in force
  field_spec spec;
};

field_directive& directive() { return module_state<field_directive>(); }

//   list      = "(" item { separator item } ")"
//   separator = "," | "/"                                  a "/" is an item as well
//   item      = [count] (letter width | list | "/")
class spec_parser {
 public:
  spec_parser(std::string_view text, std::size_t position) : text_(text), at_(position) {}

  field_spec parse() {
    parse_list(1);
    return std::move(spec_);
  }

 private:
  char next() const { return char_at(text_, at_); }
  void advance() { at_ = val_skip_blanks(text_, at_ + 1); }

  [[noreturn]] void fail(std::size_t position) const {
    err_raise(error_code::field_syntax, text_, position);
  }

  // Each pass takes one item and what separates it from the next. A "/" ends the item before it
  // and is an item too: (n5/n5) gives a field, one new line and a field, while in (n5,2/) the
  // second pass gets the count 2 back from parse_item and adds a new line repeated twice.
  void parse_list(int depth) {
    if (next() != '(' || depth > max_group_depth) fail(at_);
    advance();
    for (;;) {
      const int new_lines = parse_item(depth);
      if (next() == '/') {
        add({field_type::new_line, 0, new_lines}, at_);
        advance();
      } else if (next() != ',' && next() != ')') {
        fail(at_);
      }
      if (next() == ')') return advance();
      if (next() == ',') ++at_;
    }
  }

  // Leaves a "/" to the caller, and returns the count that it has if one comes next.
  int parse_item(int depth) {
    const std::size_t start = at_;
    const int count = is_digit(next()) ? parse_number(max_count) : 1;
    at_ = val_skip_blanks(text_, at_);
    const char letter = to_lower(next());
    if (letter == '/') return count;
    if (letter == '(') {
      const std::size_t first = spec_.items.size();
      parse_list(depth + 1);
      const std::size_t end = spec_.items.size();
      // parse_list has already added the first copy, so 2(s2,d8) appends its two items once more.
      // Since end is fixed before the loop, only that first copy serves as the source.
      for (int copy = 1; copy < count; ++copy) {
        for (std::size_t k = first; k < end; ++k) add(spec_.items[k], start);
      }
    } else {
      if (std::string_view("cdnzs").find(letter) == std::string_view::npos) fail(at_);
      advance();
      add({field_type{letter}, parse_number(max_field_width), count}, start);
    }
    return 1;
  }

  // A number in 1..largest, and the blanks after it.
  int parse_number(int largest) {
    const auto number = val_parse_uint(text_, at_);
    if (!number || number->result < 1 || number->result > largest) fail(at_);
    at_ = val_skip_blanks(text_, number->end);
    return number->result;
  }

  // Only data fields count as columns, by their repeat: (3n5,c10,/,2(s2,d8)) makes 3 + 1 + 2 = 6.
  // Skips and new lines leave that count alone, so the test on the number of items is what stops
  // nested groups of them, such as 32700(32700(s1)).
  void add(field_item item, std::size_t position) {
    if (item.type != field_type::skip && item.type != field_type::new_line) {
      spec_.data_columns += item.repeat;
      if (spec_.data_columns > max_columns) fail(position);
    }
    // Beyond the limit each column may have a skip and a new line, as the writer's columns do.
    if (std::ssize(spec_.items) >= max_rows + 2 * spec_.data_columns) vec_too_long();
    spec_.items.push_back(item);
  }

  std::string_view text_;
  std::size_t at_;
  field_spec spec_;
};

// Within a field an unclosed quote is no error, just no value.
std::optional<parsed<value>> leading_value(std::string_view field, quoted_numbers quoted) {
  return val_is_bad_quote(field) ? std::nullopt : val_parse(field, 0, quoted);
}

value text_field(std::string_view field, quoted_numbers quoted) {
  if (quoted == quoted_numbers::are_numbers) {
    const auto read = leading_value(field, quoted_numbers::are_text);
    if (read && read->end == field.size()) return read->result;
  }
  return chs_code_of_text(field);
}

value date_field(std::string_view field) {
  auto date = val_parse_date(field);
  // The second try takes the leading digits alone, so that other characters may follow a date
  // written in digits.
  if (!date) date = val_parse_date(field.substr(0, skip_while(field, 0, is_digit)));
  return date ? date->result : val_missing_value;
}

}  // namespace

field_spec dat_field_parse(std::string_view text, std::size_t position) {
  return spec_parser(text, position).parse();
}

value dat_field_value(field_type type, std::string_view field, quoted_numbers quoted) {
  if (type == field_type::text) return text_field(field, quoted);
  field.remove_prefix(val_skip_blanks(field));
  if (type == field_type::date) return date_field(field);
  // Whatever follows the value is ignored here, whereas text_field wants the value to fill the
  // field.
  if (const auto read = leading_value(field, quoted)) return read->result;
  return type == field_type::number_or_zero ? 0 : val_missing_value;
}

void dat_field_spec(std::string_view text, std::size_t position) {
  position = val_skip_blanks(text, position);
  if (position == text.size()) {
    directive() = {};
  } else {
    // The new directive is built before it is assigned, so a fault raised by the parser leaves the
    // old one whole.
    directive() = {std::string(text.substr(position)), dat_field_parse(text, position)};
  }
}

// The pointer leads into the module state, so a later dat_field_spec changes what it points to.
const field_spec* dat_current_field_spec() {
  return directive().text ? &directive().spec : nullptr;
}

std::optional<std::string> dat_field_text() { return directive().text; }

}  // namespace durvomat
