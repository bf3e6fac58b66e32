// The fixture of the charts with one level axis: it reads them as a person would, against the
// numbers on that axis.
#pragma once

#include "graphics/plot_test.h"

namespace durvomat {

class chart_reading {
 public:
  // By two of the numbers on the page, each of which must be centred on a tick.
  chart_reading(picture drawn, int low, int high)
      : page(std::move(drawn)), low_(low), left_(tick_of(low)) {
    scale_ = static_cast<double>(tick_of(high) - left_) / (high - low);
  }

  const picture page;

  int x_of(double v) const { return left_ + static_cast<int>((v - low_) * scale_); }

  // The positions are those of the values, to one point.
  void expect_at(const std::vector<int>& xs, const std::vector<double>& values) const {
    ASSERT_EQ(xs.size(), values.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], x_of(values[i]), 1) << values[i];
  }

  // The middle of the line that a label stands on.
  int line_of(const std::string& text) const {
    const picture::label label = page.find(text);
    return label.at.y + label.size / 2;
  }

  // What is centred on a line, in the order drawn; of boxes and strokes, the left and right ends.
  std::vector<int> circles_on(int y) const {
    std::vector<int> xs;
    for (const point centre : page.circles) {
      if (centre.y == y) xs.push_back(centre.x);
    }
    return xs;
  }

  std::vector<int> boxes_on(int y) const {
    constexpr int tallest = 12;  // which leaves out the frame
    std::vector<int> xs;
    for (const rectangle& box : page.boxes) {
      if (box.top < y && y < box.bottom && box.height() <= tallest) {
        xs.insert(xs.end(), {box.left, box.right});
      }
    }
    return xs;
  }

  std::vector<int> level_strokes_on(int y) const {
    std::vector<int> xs;
    for (const auto& [from, to, dash] : page.lines) {
      if (from.y == y && to.y == y) xs.insert(xs.end(), {from.x, to.x});
    }
    return xs;
  }

  std::vector<int> upright_strokes_on(int y) const {
    std::vector<int> xs;
    for (const auto& [from, to, dash] : page.lines) {
      if (from.x == to.x && from.y + to.y == 2 * y) xs.push_back(from.x);
    }
    return xs;
  }

 private:
  int tick_of(int number) const {
    const std::string text = std::to_string(number);
    for (const auto& [label, at, size] : page.labels) {
      const int x = at.x + static_cast<int>(text.size()) * size * 27 / 50 / 2;
      const auto is_its_tick = [&](const picture::stroke& s) {
        return s.from.x == x && s.to.x == x && std::abs(s.from.y - at.y) <= 4;
      };
      if (label == text && std::ranges::any_of(page.lines, is_its_tick)) return x;
    }
    ADD_FAILURE() << "no tick for " << number;
    return 0;
  }

  int low_, left_;
  double scale_;
};

class chart_test : public plot_test {
 public:
  // Row i is 1000 + i, i, i + 1.
  static void set_rows(const std::string& name, int count) {
    grid rows;
    for (double i = 1; i <= count; ++i) rows.push_back({1000 + i, i, i + 1});
    set(name, rows);
  }

  // Of set_rows: the number of labels on each page. They must come once each and in order, and the
  // pages be numbered if there are several.
  static std::vector<int> rows_on_pages(const std::string& line) {
    const std::vector<picture> pages = pages_of(line);
    std::vector<int> counts;
    int next_label = 1001;
    for (const picture& page : pages) {
      const int first_label = next_label;
      for (const std::string& text : page.texts()) next_label += text == std::to_string(next_label);
      counts.push_back(next_label - first_label);
      EXPECT_EQ(page.texts().back() == "Page " + std::to_string(counts.size()), pages.size() > 1);
    }
    return counts;
  }

  static void expect_errors(std::initializer_list<std::pair<std::string, int>> cases) {
    for (const auto& [line, error] : cases) EXPECT_EQ(plot_error_of(line), error) << line;
  }

  // Whatever the room, the call (given without its closing bracket) draws a file that its reader
  // accepts, or is error 55.
  static void expect_any_room_is_safe(const std::string& call) {
    for (const device_type type : all_devices) {
      for (const char* room : {"font=1", "font=60", "font=200", "view=(0,0,0.01,1)",
                               "view=(0,0,1,0.01)", "view=(0.5,0.5,0.8,0.8)"}) {
        SCOPED_TRACE(room);
        const int error = plot_error_of(call + ", " + room + ")", type);
        ASSERT_THAT(error, testing::AnyOf(-1, 55));
        run("%device type=1");
        if (error == -1) expect_readable(type);
      }
    }
  }
};

}  // namespace durvomat
