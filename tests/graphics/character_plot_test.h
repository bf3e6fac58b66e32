// The fixture of the plots that are printed in characters.
#pragma once

#include <map>
#include <sstream>

#include "support/engine_test.h"

namespace durvomat {

using testing::Contains;
using testing::ElementsAre;

class character_plot_test : public engine_test {
 public:
  using text_lines = std::vector<std::string>;

  // What a line prints, with the drawing characters in UTF-8 and without blanks at line ends.
  static text_lines printed(const std::string& line) {
    const std::map<char, std::string> drawing = {
        {'\xB3', "│"}, {'\xB4', "┤"}, {'\xBF', "┐"}, {'\xC0', "└"}, {'\xC1', "┴"},
        {'\xC2', "┬"}, {'\xC3', "├"}, {'\xC4', "─"}, {'\xC5', "┼"}, {'\xD9', "┘"},
        {'\xDA', "┌"}, {'\xDB', "█"}, {'\xDC', "▄"}};
    text_lines lines;
    std::istringstream in(run(line));
    for (std::string raw; std::getline(in, raw);) {
      raw.erase(raw.find_last_not_of(' ') + 1);
      std::string& text = lines.emplace_back();
      for (const char c : raw) text += drawing.contains(c) ? drawing.at(c) : std::string(1, c);
    }
    return lines;
  }

  // Makes an array of one column.
  static void set_column(const std::string& name, const std::vector<double>& values) {
    grid rows;
    for (const double v : values) rows.push_back({v});
    set(name, rows);
  }
};

}  // namespace durvomat
