// An operator-precedence parser. It alternates between wanting an operand and wanting an operator,
// and keeps what is still open on a stack of its own, so no nesting can exhaust the machine's.
#include "language/expression_compiler.h"

#include <utility>
#include <vector>

#include "language/array_operators.h"
#include "language/vocabulary.h"
#include "store/parse.h"

namespace durvomat {
namespace {

// ":=" and a qualifier's "=" take everything up to the end of their argument as their right
// operand; "=:" takes only the name that follows.
constexpr int loosest = 0, tightest = 110;

struct pending_operator {
  int precedence;
  instruction emits;
};

// Something that a closing character must end; the text itself is the outermost.
struct opening {
  enum class kind { text, parenthesis, bracket, call, chained_call } is;
  const keyword_row* callee = nullptr;
  int arguments = 1;
  std::vector<pending_operator> operators;
};

bool is_letter_or_digit(char c) { return is_letter(c) || is_digit(c); }

class parser {
 public:
  explicit parser(std::string_view text) : text_(text) {}

  expression let_parse_expression() {
    do {
      while (!read_operand()) continue;
      while (read_suffix()) continue;
    } while (read_operator());
    close({opening::kind::text}, error_code::syntax);
    return std::move(code_);
  }

 private:
  // ---- Tokens.

  [[noreturn]] void fail(error_code code) const { err_raise(code, text_, position_); }

  std::string_view rest() {
    position_ = val_skip_blanks(text_, position_);
    return text_.substr(position_);
  }

  // Moves past the token if it comes next. One that ends like a word must end the word.
  bool accept(std::string_view token) {
    const std::string_view next = rest();
    if (!equal_ignoring_case(next.substr(0, token.size()), token)) return false;
    if (is_letter_or_digit(token.back()) && is_letter_or_digit(char_at(next, token.size()))) {
      return false;
    }
    position_ += token.size();
    return true;
  }

  template <class Row>
  const Row* let_match_operator(std::span<const Row> rows) {
    for (const Row& row : rows) {
      if (accept(row.text)) return &row;
    }
    return nullptr;
  }

  // ---- Operands.

  // True after an operand; false after a prefix operator or an opening, which want one still.
  bool read_operand() {
    if (const constant_row* constant = let_match_operator(let_constants())) {
      code_.push_back(op::constant{constant->make});
      return true;
    }
    if (const unary_operator_row* prefix = let_match_operator(let_prefix_operators())) {
      push_operator(prefix->precedence, op::unary{prefix->apply});
      return false;
    }
    if (accept("(")) {
      open_.push_back({opening::kind::parenthesis});
      return false;
    }
    if (read_call()) return false;
    if (!read_literal() && !read_name()) fail(error_code::syntax);
    return true;
  }

  // "name(" or, for the outer call of "outer.inner(", "name.".
  bool read_call() {
    const std::string_view next = rest();
    const std::size_t chain_end =
        skip_while(next, 0, [](char c) { return is_letter(c) || c == '.'; });
    if (char_at(next, val_skip_blanks(next, chain_end)) != '(') return false;

    const std::string_view word = next.substr(0, skip_while(next, 0, is_letter));
    const keyword_row* keyword = let_find_keyword(word);
    if (!keyword) fail(error_code::syntax);
    position_ += val_skip_blanks(next, word.size()) + 1;

    const bool takes_list = !std::holds_alternative<callee::function>(keyword->calls) &&
                            !std::holds_alternative<callee::array_by_name>(keyword->calls);
    if (takes_list) code_.push_back(op::list_start{});
    open_.push_back(
        {word.size() < chain_end ? opening::kind::chained_call : opening::kind::call, keyword});
    return true;
  }

  bool read_literal() {
    if (rest().starts_with('*')) return false;
    const auto literal = val_parse(text_, position_);
    if (!literal) return false;
    code_.push_back(op::literal{literal->result});
    position_ = literal->end;
    return true;
  }

  bool read_name() {
    const std::string_view name = rest().substr(0, con_scan_file_name(rest()));
    if (name.empty()) return false;
    code_.push_back(op::name{std::string(name)});
    position_ += name.size();
    return true;
  }

  // ---- Operators.

  // What may follow an operand and leaves one: a postfix operator, ")" or "]".
  bool read_suffix() {
    if (const unary_operator_row* postfix = let_match_operator(let_postfix_operators())) {
      let_pop_operators(postfix->precedence);
      code_.push_back(op::unary{postfix->apply});
    } else if (accept("]")) {
      close({opening::kind::bracket}, error_code::excess_bracket);
      code_.push_back(op::binary{let_subscript});
    } else if (accept(")")) {
      close_parenthesis();
    } else {
      return false;
    }
    return true;
  }

  // What joins two operands; false at the end of the text.
  bool read_operator() {
    if (rest().empty()) return false;
    if (open_.back().callee && !rest().starts_with(",,") && accept(",")) {
      let_pop_operators(loosest);
      ++open_.back().arguments;
    } else if (const infix_operator_row* infix = let_match_operator(let_infix_operators())) {
      let_pop_operators(infix->precedence);
      push_operator(infix->precedence, infix->apply);
    } else if (accept("[")) {
      open_.push_back({opening::kind::bracket});
    } else if (accept(":=")) {
      push_operator(loosest, op::assign_left{});
    } else if (accept("=:")) {
      let_pop_operators(loosest);
      push_operator(tightest, op::assign_right{});
    } else if (accept("=")) {
      if (!qualifiers_allowed()) fail(error_code::misplaced_qualifier);
      push_operator(loosest, op::qualify{});
    } else {
      fail(error_code::syntax);
    }
    return true;
  }

  bool qualifiers_allowed() const {
    const keyword_row* keyword = open_.back().callee;
    const auto* command = keyword ? std::get_if<callee::command>(&keyword->calls) : nullptr;
    return command && command->takes_qualifiers;
  }

  void push_operator(int precedence, instruction emits) {
    open_.back().operators.push_back({precedence, std::move(emits)});
  }

  // Emits the operators that bind at least so tightly; equal ones thus group to the left.
  void let_pop_operators(int precedence) {
    std::vector<pending_operator>& operators = open_.back().operators;
    for (; !operators.empty() && operators.back().precedence >= precedence; operators.pop_back()) {
      code_.push_back(std::move(operators.back().emits));
    }
  }

  // ---- Closings.

  // Ends the innermost opening, which must be of one of those kinds; `excess` is the error when
  // nothing is open.
  opening close(std::initializer_list<opening::kind> kinds, error_code excess) {
    let_pop_operators(loosest);
    opening closed = std::move(open_.back());
    open_.pop_back();
    if (std::ranges::find(kinds, closed.is) != kinds.end()) return closed;
    if (closed.is == opening::kind::text) fail(excess);
    fail(closed.is == opening::kind::bracket ? error_code::bracket_expected
                                             : error_code::parenthesis_expected);
  }

  void close_parenthesis() {
    const opening closed =
        close({opening::kind::parenthesis, opening::kind::call}, error_code::excess_parenthesis);
    if (!closed.callee) return;
    emit_call(closed);
    while (open_.back().is == opening::kind::chained_call && open_.back().operators.empty()) {
      emit_call(close({opening::kind::chained_call}, error_code::syntax));
    }
  }

  void emit_call(const opening& call) {
    std::visit([&](const auto& target) { code_.push_back(call_of(target, call.arguments)); },
               call.callee->calls);
  }

  instruction call_of(const callee::function& function, int arguments) const {
    if (arguments == 1 && function.of_one) return op::unary{function.of_one};
    if (arguments == 2 && function.of_two) return op::binary{function.of_two};
    fail(error_code::argument_count);
  }
  instruction call_of(callee::array_by_name, int arguments) const {
    if (arguments != 1) fail(error_code::argument_count);
    return op::name_from_string{};
  }
  static instruction call_of(callee::command command, int) { return op::command{command.handler}; }
  static instruction call_of(op::select select, int) { return select; }
  static instruction call_of(op::reduce reduce, int) { return reduce; }

  std::string_view text_;
  std::size_t position_ = 0;
  std::vector<opening> open_{{opening::kind::text}};
  expression code_;
};

}  // namespace

expression let_compile(std::string_view text) { return parser(text).let_parse_expression(); }

std::size_t con_scan_dollar_name(std::string_view text) {
  const std::size_t end = text.starts_with('$') ? skip_while(text, 1, is_name_char) : 0;
  return end > 1 ? end : 0;
}

std::size_t con_scan_file_name(std::string_view text) {
  if (text.starts_with('$')) return con_scan_dollar_name(text);
  const auto is_path_char = [](char c) { return is_name_char(c) || c == '\\'; };
  const bool has_drive =
      is_letter(char_at(text, 0)) && char_at(text, 1) == ':' && is_path_char(char_at(text, 2));
  const std::size_t end = skip_while(text, has_drive ? 2 : 0, is_path_char);
  return end > 0 && char_at(text, end) == '.' ? skip_while(text, end + 1, is_name_char) : end;
}

}  // namespace durvomat
