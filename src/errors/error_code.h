// The numbers of failures and warnings. Hosts see them in the status text: never renumber.
#pragma once

#include <string_view>

namespace durvomat {

// A new failure needs a number here and a case in err_template, whose directives then fix what
// err_raise has to be given.
enum class error_code {
  // 0 is a real failure, so a code of 0 cannot stand for success.
  bad_subscript = 0,
  argument_count = 1,
  misplaced_qualifier = 2,
  parenthesis_expected = 3,
  bracket_expected = 4,
  syntax = 5,
  excess_parenthesis = 6,
  excess_bracket = 7,
  active_array = 8,
  excess_arguments = 9,
  file_name_too_long = 10,
  undefined_switch = 11,
  field_syntax = 12,
  name_too_long = 13,
  no_such_variable = 14,
  includes_too_deep = 15,
  line_too_long = 16,
  insufficient_columns = 17,
  insufficient_arguments = 18,
  insufficient_parameters = 19,
  insufficient_rows = 20,
  internal = 21,
  interrupt = 22,
  invalid_assignment = 23,
  invalid_context = 24,
  invalid_qualifier = 25,
  qualifier_dimension = 26,
  qualifier_value = 27,
  cannot_open_input = 28,
  cannot_open_output = 29,
  invalid_command = 30,
  no_string_for_array = 31,
  cannot_seek = 32,
  incompatible_matrices = 33,
  not_symmetric = 34,
  no_fail_case = 35,
  invalid_help_file = 36,
  not_a_save_file = 37,
  mixed_data = 38,
  out_of_range = 39,
  system = 40,
  reshape_columns = 41,
  reshape_rows = 42,
  include_terminated = 43,
  same_values = 44,
  singular_matrix = 45,
  storage_limit = 46,
  invalid_value = 47,
  all_missing = 48,
  parameter_count = 49,
  cannot_write = 50,
  overflow = 51,
  floating_error = 52,
  invalid_column = 53,
  no_convergence = 54,
  general = 55,
  singular_variable = 56,
  unexpected_end = 57,
  must_specify = 58,
};

// The numbers stay clear of those of failures, though two names occur in both enums. The enum
// chosen decides what err_raise does: error_code::no_convergence throws,
// warning_code::no_convergence reports and returns.
enum class warning_code {
  general = 300,         // with a text
  no_convergence = 301,  // with the number of iterations
};

// The message of a failure. Its directives take the values given to err_raise, in order:
//
//   ~s        a text                  ~i ~l ~u  an integer
//   ~r        a real (console only)   ~f        a column, shown as a caret under the line before
//
// and ~n is a line break, ~z the system's text for its last error (console only).
constexpr std::string_view err_template(error_code code) {
  // There is no default, so that a compiler that checks switches over enums can point out a
  // failure without a message. The texts are literals, and the views returned stay valid for the
  // whole run.
  switch (code) {  // clang-format off
    case error_code::bad_subscript: return "Bad subscript specified, ~s";
    // Takes the source line and then the column. The line break before ~s puts the source text at
    // the left margin, which the caret of ~f needs to stand under the right character: column 5
    // marks the sixth.
    case error_code::argument_count: return "Incorrect number of arguments for function:~n~s~f";
    case error_code::misplaced_qualifier: return "Qualifier assignment = invalid in this context, use := for assignment~n~s~f";
    case error_code::parenthesis_expected: return "Closing parenthesis expected:~n~s~f";
    case error_code::bracket_expected: return "Closing subscript bracket expected:~n~s~f";
    case error_code::syntax: return "Syntax error: ~n~s~f";
    case error_code::excess_parenthesis: return "Excess closing parenthesis:~n~s~f";
    case error_code::excess_bracket: return "Excess closing subscript bracket:~n~s~f";
    case error_code::active_array: return "Delete active array ~s not allowed";
    case error_code::excess_arguments: return "Excess arguments, detected during execution";
    case error_code::file_name_too_long: return "File name too long";
    case error_code::undefined_switch: return "Undefined switch specified:~n~s~f";
    case error_code::field_syntax: return "Syntax error in field format:~n~s~f";
    case error_code::name_too_long: return "Variable name ~s is too long";
    case error_code::no_such_variable: return "Internal variable ~s does not exist";
    // The percent sign is plain text, since expand looks for ~ alone. These templates are not
    // formats for printf.
    case error_code::includes_too_deep: return "%INCLUDE directives are too deeply nested";
    case error_code::line_too_long: return "Input line was too long";
    case error_code::insufficient_columns: return "Insufficient columns to process, ~s";
    case error_code::insufficient_arguments: return "Insufficent function arguments";
    case error_code::insufficient_parameters: return "Insufficient parameters for ~s statement";
    case error_code::insufficient_rows: return "Insufficient rows or too many missing values to process";
    case error_code::internal: return "Internal error: ~s";
    case error_code::interrupt: return "Interrupt ~s";
    case error_code::invalid_assignment: return "Invalid assignment operation";
    // Shows the statement but no caret, so there is no column to pass.
    case error_code::invalid_context: return "The following statement is invalid in this context:~n~s";
    case error_code::invalid_qualifier: return "Invalid qualifier ~s";
    // Takes two texts and then an integer. A value of the wrong kind is not noticed: a text given
    // for ~i prints as 0, because the integer of such a message_value stays 0.
    case error_code::qualifier_dimension: return "Invalid qualifier dimension in ~s, ~s ~i columns";
    case error_code::qualifier_value: return "Invalid or conflicting qualifier values in ~s";
    case error_code::cannot_open_input: return "Cannot open input file ~s, check spelling or specify the full path name";
    case error_code::cannot_open_output: return "Cannot open output file ~s, check disk space or too many files open";
    case error_code::invalid_command: return "Invalid NUREL command: ~s";
    case error_code::no_string_for_array: return "No character string available for array conversion";
    // expand treats ~l, ~i and ~u alike, as message_value holds every integer in 64 bits.
    case error_code::cannot_seek: return "Cannot seek ~l from disk, invalid file format or disk full";
    case error_code::incompatible_matrices: return "Matrices incompatible for matrix multiplication";
    case error_code::not_symmetric: return "Non symmetric array to do operation";
    case error_code::no_fail_case: return "No fail case in status column";
    case error_code::invalid_help_file: return "Invalid help file format";
    // Two integers with a dot between them: 4 and 2 give "4.2".
    case error_code::not_a_save_file: return "Non nurel binary file or not version ~i.~i";
    case error_code::mixed_data: return "Mixed data type exists for ~s";
    case error_code::out_of_range: return "Entries out of range, ~s";
    // ~z uses up no value, so only the text is passed. The failure saves errno when it is
    // constructed, which means that no call that may change errno should come before err_raise.
    case error_code::system: return "~s: ~z";
    case error_code::reshape_columns: return "Cannot reshape ~l values to fit ~i columns";
    case error_code::reshape_rows: return "Cannot reshape ~l values to fit ~i rows";
    case error_code::include_terminated: return "%INCLUDE terminated";
    case error_code::same_values: return "Same values in column ~i";
    case error_code::singular_matrix: return "Singular matrix in ~i(th) column to be processed";
    // The required amount comes first, then the used one. Swapped arguments would go unnoticed.
    case error_code::storage_limit: return "Storage limit exceeded - ~l required and ~l used";
    case error_code::invalid_value: return "Invalid value specified in ~s";
    case error_code::all_missing: return "Whole column missing values";
    case error_code::parameter_count: return "Wrong number of parameters";
    case error_code::cannot_write: return "Cannot write size ~u to disk, possibly disk full";
    case error_code::overflow: return "Value overflow, ~s";
    // The status text leaves the reals out and reads "(,)" after the name, but both must be passed
    // for the console.
    case error_code::floating_error: return "Floating error in ~s(~r,~r)";
    // Here the integer comes before the text, unlike in the message for qualifier_dimension.
    case error_code::invalid_column: return "Invalid column (~i) specified in ~s";
    case error_code::no_convergence: return "Does not converge in ~i iterations";
    // The caller's text is the whole message. A ~ inside it is printed as it is, because values
    // are not searched for directives.
    case error_code::general: return "~s";
    case error_code::singular_variable: return "Variable in column ~i causes singular matrix";
    case error_code::unexpected_end: return "Unexpected end of file found, can not read ~i by ~i from ~l";
    case error_code::must_specify: return "You must specify ~s";
  }  // clang-format on
  // Reached only by a number that is no enumerator; the message is then empty.
  return {};
}

}  // namespace durvomat
