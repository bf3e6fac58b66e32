// Text output in fixed-width fields, the same in every locale.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace hobrantix {

// Numbers stand at the right of a field of `width` characters, which grows if it has to.
struct whole {
  long long value;
  int width = 0;
};

struct real {
  double value;
  int width;
  int decimals;
};

struct blanks {
  int count;
};

void append(std::string& text, std::string_view part);
void append(std::string& text, whole part);
void append(std::string& text, real part);
void append(std::string& text, blanks part);

// The parts, one after the other: join("row ", whole{i}, blanks{2}, real{b, 10, 3}).
template <typename... Parts>
std::string join(const Parts&... parts) {
  std::string text;
  (append(text, parts), ...);
  return text;
}

// A borrowed stream. A failed write leaves its mark on the stream, for the owner to find.
struct channel {
  std::FILE* stream = nullptr;

  template <typename... Parts>
  void print(const Parts&... parts) const {
    const std::string text = join(parts...);
    std::fwrite(text.data(), 1, text.size(), stream);
  }
};

struct lp_output {
  channel console;   // progress and warnings
  channel results;   // the report
  channel solution;  // "x.dat"

  // Prints on the console and in the report.
  template <typename... Parts>
  void announce(const Parts&... parts) const {
    console.print(parts...);
    results.print(parts...);
  }
};

}  // namespace hobrantix
