// The fixture of the high-resolution plots: it draws on a device, reads the picture back, and has
// other people's programs read the files.
//
//   using Hplot = plot_test;
//   TEST_F(Hplot, DrawsEveryPoint) {
//     load("women");
//     EXPECT_EQ(picture_of("hplot(women)").circles.size(), 15u);
//     expect_readers_accept("hplot(women)");
//   }
#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/devices/device.h"
#include "graphics/devices/geometry.h"
#include "support/engine_test.h"

namespace durvomat {

inline constexpr device_type all_devices[] = {device_type::postscript, device_type::hpgl,
                                              device_type::pcl, device_type::epsf,
                                              device_type::wpg};

inline std::ostream& operator<<(std::ostream& out, point p) {
  return out << '(' << p.x << ", " << p.y << ')';
}

inline std::ostream& operator<<(std::ostream& out, rectangle r) {
  return out << point{r.left, r.top} << '-' << point{r.right, r.bottom};
}

inline int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != text.npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A page of a landscape PostScript plot, in the order drawn. Positions are as the commands give
// them: in points from the top left corner of a page area of 684 x 504, whose cell is 6 x 4.
struct picture {
  struct stroke {
    point from, to;
    std::string dash;  // empty when solid
    bool operator==(const stroke&) const = default;
  };
  struct label {
    std::string text;
    point at;  // on the top of its line: the left end, or the middle when the device centred it
    int size;
  };
  struct shading {
    rectangle edges;
    double grey;
  };

  std::vector<stroke> lines;  // ticks and hatchings among them
  std::vector<label> labels;
  std::vector<point> circles;
  std::vector<rectangle> boxes;
  std::vector<shading> shadings;

  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const label& l : labels) all.push_back(l.text);
    return all;
  }

  // The first label with that text; there must be one.
  label find(const std::string& text) const {
    const auto found = std::ranges::find(labels, text, &label::text);
    EXPECT_TRUE(found != labels.end()) << "no label " << text;
    return found != labels.end() ? *found : label{};
  }

  // In either direction, and in any dash.
  bool has_line(point a, point b) const {
    return std::ranges::any_of(lines, [&](const stroke& s) {
      return (s.from == a && s.to == b) || (s.from == b && s.to == a);
    });
  }
};

inline std::ostream& operator<<(std::ostream& out, const picture::stroke& s) {
  return out << s.from << '-' << s.to << " [" << s.dash << ']';
}

// Reads the few forms of line that the driver writes.
inline std::vector<picture> read_postscript(const std::string& file) {
  constexpr int page_height = 504;
  std::vector<picture> pages(1);
  std::string dash;
  double grey = 0;
  int size = 0;
  const std::size_t start = file.find("%%EndProlog");
  std::istringstream in(file.substr(start, file.find("restore\n%%Trailer") - start));
  for (std::string line; std::getline(in, line);) {
    picture& page = pages.back();
    const auto scan = [&](const char* form, auto&... fields) {
      return std::sscanf(line.c_str(), form, &fields...) == sizeof...(fields);
    };
    int x = 0, y = 0, a = 0, b = 0;
    if (line.starts_with('(')) {
      const std::size_t end = line.rfind(')');
      const std::string text = line.substr(1, end - 1);
      line.erase(0, end + 1);
      if (!scan("%d %d mt", x, y)) {
        std::getline(in, line), scan("2 div %d", x);
        std::getline(in, line), scan("%d mt", y);
      }
      page.labels.push_back({text, {x, page_height - y - size * 3 / 4}, size});
    } else if (line.ends_with(" ml") && scan("%d %d %d %d", a, b, x, y)) {
      page.lines.push_back({{x, page_height - y}, {a, page_height - b}, dash});
    } else if (line.ends_with(" cs") && scan("np %d %d", x, y)) {
      page.circles.push_back({x, page_height - y});
    } else if (scan("%d %d moveto 0 %d rl %d", x, y, b, a)) {
      const rectangle edges{x, page_height - y, x + a, page_height - y - b};
      line.ends_with("fill") ? page.shadings.push_back({edges, grey}) : page.boxes.push_back(edges);
    } else if (line.ends_with("] 0 sd")) {
      dash = line.substr(1, line.find(']') - 1);
    } else if (line.ends_with(" sg")) {
      scan("%lf", grey);
    } else if (line.ends_with("setfont")) {
      scan("%*s findfont %d", size);
    } else if (line == "showpage" && in.peek() != EOF) {
      pages.emplace_back();
    }
  }
  return pages;
}

// ---- The readers. Each fails the test on any complaint.

// Returns the number of pages.
inline int ghostscript_reads(const std::string& path) {
  const shell_result gs = run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + path);
  EXPECT_EQ(gs.exit_status, 0) << gs.output;
  return occurrences(gs.output, "%%BoundingBox");
}

inline void hp2xx_reads(const std::string& path) {
  const shell_result hp2xx = run_shell("hp2xx -m pbm -d 20 -f picture.pbm " + path);
  EXPECT_EQ(hp2xx.exit_status, 0) << hp2xx.output;
  EXPECT_THAT(hp2xx.output, HasSubstr("ignored: 0"));
  EXPECT_THAT(hp2xx.output, HasSubstr("Unexpected event(s):  0"));
}

// Returns the picture as SVG.
inline std::string libwpg_reads(const std::string& path) {
  EXPECT_EQ(run_shell("wpg2raw " + path).exit_status, 0);
  const shell_result svg = run_shell("wpg2svg " + path);
  EXPECT_EQ(svg.exit_status, 0) << svg.output;
  EXPECT_THAT(svg.output, HasSubstr("</svg>"));
  return svg.output;
}

// There is no reader for PCL, so this is its grammar: every escape is a reset, or a group of
// parameters without a sign; between them stand only printable bytes and form feeds.
inline void check_pcl(const std::string& file) {
  EXPECT_TRUE(file.starts_with("\033E") && file.ends_with("\033E"));
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '\033') {
      ASSERT_TRUE(static_cast<unsigned char>(file[i]) >= ' ' || file[i] == '\f') << "byte " << i;
    } else if (file[++i] != 'E') {
      ASSERT_THAT(file.substr(i++, 2), testing::AnyOf("&a", "&l", "(s", "*c")) << "byte " << i;
      do {
        const std::size_t digits = ++i;
        i = file.find_first_not_of("0123456789", digits);
        ASSERT_TRUE(i > digits && i != file.npos) << "byte " << digits;
      } while (file[i] >= 'a' && file[i] <= 'z');
      ASSERT_TRUE(file[i] >= 'A' && file[i] <= 'Z') << "byte " << i;
    }
  }
}

class plot_test : public engine_test {
 public:
  static inline const std::string plot_file = "plot.out";

  static void open_device(device_type type = device_type::postscript, bool landscape = true) {
    run("%device type=" + std::to_string(static_cast<int>(type)) +
        " lands=" + std::to_string(landscape) + " file=" + plot_file);
  }

  // The finished file of lines that must succeed.
  static std::string file_of(const std::string& lines, device_type type = device_type::postscript,
                             bool landscape = true) {
    open_device(type, landscape);
    run(lines);
    run("%device type=1");
    return read_file(plot_file);
  }

  static std::vector<picture> pages_of(const std::string& lines) {
    return read_postscript(file_of(lines));
  }

  // Of lines that draw one page.
  static picture picture_of(const std::string& lines) {
    const std::vector<picture> pages = pages_of(lines);
    EXPECT_EQ(pages.size(), 1u) << lines;
    return pages[0];
  }

  // The failure of a line on a freshly opened device (a failure closes the plot); -1 for none.
  static int plot_error_of(const std::string& line, device_type type = device_type::postscript) {
    open_device(type);
    return error_of(line);
  }

  // Has the plot file read by the reader of its format.
  static void expect_readable(device_type type) {
    const std::string file = read_file(plot_file);
    if (type == device_type::hpgl) return hp2xx_reads(plot_file);
    if (type == device_type::pcl) return check_pcl(file);
    if (type == device_type::wpg) return void(libwpg_reads(plot_file));
    EXPECT_EQ(ghostscript_reads(plot_file), std::ssize(read_postscript(file)));
  }

  // On every device.
  static void expect_readers_accept(const std::string& lines, bool landscape = true) {
    for (const device_type type : all_devices) {
      SCOPED_TRACE("device " + std::to_string(static_cast<int>(type)) + ": " + lines);
      file_of(lines, type, landscape);
      expect_readable(type);
    }
  }
};

}  // namespace durvomat
