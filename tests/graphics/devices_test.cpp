/*
 * Compares what each output device writes with exact bytes, and checks how a device is opened,
 * finished and lost after an error. The byte tests pass drawings to bytes_of, which opens a
 * device, runs the drawing on the plotter and returns what was added between the start of the file
 * and its ending. Later tests reuse it to leave a finished file behind for Ghostscript or the
 * format readers. The last tests work through commands instead, where the open device is state
 * that carries over from one command to the next.
 */
#include <functional>

#include "errors/error.h"
#include "graphics/devices/plotter.h"
#include "graphics/plot_test.h"
#include "platform/faults.h"

namespace durvomat {
namespace {

using namespace std::string_literals;
using enum device_type;
using testing::EndsWith;
using testing::StartsWith;

using drawing = std::function<void(plotter&)>;

// The bytes that the drawing adds to a new landscape file, at a text size of 12. The file is then
// finished.
std::string bytes_of(device_type type, const drawing& draw) {
  gr_open_device({type, true, plot_test::plot_file});
  plotter& device = gr_begin_plot();
  device.set_text_size(12);
  // Puts the opening bytes into the file before its size is taken; otherwise they would be counted
  // as part of the drawing.
  device.flush();
  const std::size_t start = read_file(plot_test::plot_file).size();
  draw(device);
  device.end_plot();
  // Read before the device is closed, because closing adds the ending that StartAndEndTheirFiles
  // checks.
  const std::string added = read_file(plot_test::plot_file).substr(start);
  gr_close_device();
  return added;
}

struct expectation {
  drawing draw;
  std::string bytes;
};

// Each case gets a newly opened file, so a pen, font or grey selected by one case cannot shorten
// the bytes of the next.
void expect_bytes(device_type type, const std::vector<expectation>& cases) {
  for (const expectation& c : cases) EXPECT_EQ(bytes_of(type, c.draw), c.bytes);
}

using Devices = plot_test;

// Strings that hold zero bytes need the s suffix, since a plain literal would end at the first
// zero when it becomes a std::string.
TEST_F(Devices, StartAndEndTheirFiles) {
  const struct {
    device_type type;
    bool landscape;
    std::string start, end;
  } cases[] = {
      {postscript, true, "%!PS-Adobe-1.0\nsave\n",
       "36 756 translate 270 rotate\n0.3 setlinewidth\nrestore\n%%Trailer\nshowpage\n\x04"},
      {epsf, true, "%!PS-Adobe-1.0 EPSF-1.0\n%%BoundingBox: 54 0 774 540\nsave\n",
       "%%EndProlog\n72 18 translate\n0.3 setlinewidth\nrestore\n%%Trailer\n"},
      {epsf, false, "%!PS-Adobe-1.0 EPSF-1.0\n%%BoundingBox: 54 90 522 774\n",
       "72 108 translate\n0.3 setlinewidth\nrestore\n%%Trailer\n"},
      {hpgl, true, "IN;\033.@;0:\033.N;19:\033.I512;;17:SP1;LT;\n",
       "IP1103,1121,10603,8121;SC0,6840,0,5040;\nSP;"},
      {hpgl, false, "IN;", "\nRO90;IW;IP1000,1000,7000,10000;SC0,4320,0,6480;\nSP;"},
      {pcl, true, "\033E\033&l1O", "O\033(s5t0s1P\033E"},
      {pcl, false, "\033E\033&l0O", "O\033(s5t0s1P\033E"},
      {wpg, true, "\xFFWPC\x10\0\0\0\1\x16\1\0\0\0\0\0\x0F"s, "\x0F\6\1\0\0\x2D\x48\x21\x10\0"s},
      {wpg, false, "\xFFWPC", "\x0F\6\1\0\x98\x1C\xA8\x2A\x10\0"s},
  };
  for (const auto& c : cases) {
    const std::string file = file_of("", c.type, c.landscape);
    EXPECT_THAT(file, StartsWith(c.start));
    EXPECT_THAT(file, EndsWith(c.end));
  }
}

// PostScript counts y upwards from the bottom of a page of 504 points. Text at y 50 in size 12
// gets the baseline 504 - 50 - 9 = 445, and empty text adds nothing. The polygon's y of 1000000000
// is limited to 16000, which gives 504 - 16000 = -15496.
TEST_F(Devices, WritePostScript) {
  const std::string black = "[] 0 sd\n0 sg\n", font = "/Helvetica findfont 12 scalefont setfont\n";
  // The box from (10, 20) to (30, 30), begun at its top left corner, 504 - 20 = 484. The box case
  // passes its edges in reverse, so they must be put in order first.
  const std::string path = "10 484 moveto 0 -10 rl 20 0 rl 0 10 rl -20 0 rl ";
  const std::string diamond = "np 50 467 moveto 3 -13 rl -3 -13 rl -3 13 rl 3 13 rl ";
  // clang-format off
  expect_bytes(postscript, {
      {[](plotter& d) { d.text({100, 50}, "f(x)\\\4"); d.text({0, 0}, ""); },
       font + black + "(f\\(x\\)\\\\\\004)100 445 mt\n"},
      {[](plotter& d) { d.set_text_size(13); d.text_centred({9, 0}, "a"); d.text({9, 0}, "b"); },
       "/Helvetica-Bold findfont 13 scalefont setfont\n" + black +
           "(a) dup stringwidth pop\n2 div 9 exch sub\n495 mt\n(b)9 495 mt\n"},
      {[](plotter& d) { d.line({1, 2}, {3, 4}, 3); d.tick({5, 6}, tick_kind::long_right, 3); },
       "[5 2] 0 sd\n0 sg\n3 500 1 502 ml\n8 498 5 498 ml\n"},
      {[](plotter& d) { d.box({30, 30, 10, 20}); },
       "0.7 setlinewidth\n" + black + path + "stroke\n0.3 setlinewidth\n"},
      {[](plotter& d) { for (int p : {0, 25, -1}) d.fill_box({10, 20, 30, 30}, p); },
       "0.778151 sg\n" + path + "fill\n1 sg\n" + path + "fill\n"},
      {[](plotter& d) { d.fill_box({0, 5, 7, 0}, 5); },
       black + "7 502 0 502 ml\n7 500 0 500 ml\n2 499 2 504 ml\n6 499 6 504 ml\n"},
      {[](plotter& d) { d.marker({50, 50}, 1, 21, 10); d.marker({50, 50}, 1, 21, 0); },
       black + "0.5 setlinewidth\n" + diamond + "stroke\n0.30103 sg\n" + diamond +
           "fill\n0.3 setlinewidth\n"},
      {[](plotter& d) { d.polygon({{{0, 0}, {4, 0}, {0, 1000000000}}}, 2); },
       "0.477121 sg\nnp 0 504 moveto 4 504 lineto 0 -15496 lineto 0 504 lineto fill\n"},
  });
  // clang-format on
}

// A setting is written only when it changes: size 12 is already selected and adds nothing, and the
// second line in colour 6 repeats no pen. Colours run through seven pens for each line type, so 20
// = 2 * 7 + 6 gives LT2 and pen 7. Character 3 ends a label, so one inside the text becomes a
// blank.
TEST_F(Devices, WriteHpgl) {
  // clang-format off
  expect_bytes(hpgl, {
      {[](plotter& d) { for (int size : {12, 10}) d.set_text_size(size); }, "SI0.16,0.22;\n"},
      {[](plotter& d) { d.text_centred({500, 40}, "a\3b"); }, "SP1;LT;PA380,4910;LBa b\3;\n"},
      {[](plotter& d) { for (int c : {6, 6, 13, 7}) d.line({0, 40}, {1, 40}, c); },
       "SP7;LT;PA0,5000;PD1,5000;PU;\nPA0,5000;PD1,5000;PU;\n"
       "SP7;LT1;PA0,5000;PD1,5000;PU;\nSP1;LT1;PA0,5000;PD1,5000;PU;\n"},
      {[](plotter& d) { d.fill_box({1, 40, 2, 0}, 20); },
       "SP7;LT2;PA1,5040;PD1,5000,2,5000,2,5040,1,5040;PU;\n"},
      {[](plotter& d) { d.fill_box({1, 40, 2, 0}, -1); },
       "SP1;LT;PA1,5040;PD1,5000,2,5000,2,5040,1,5040;PU;\n"},
      {[](plotter& d) { d.marker({7, 40}, 3, 1, 6); },
       "SP2;LT;PA7,5000;SI0.14,0.14;DR1,1;LBo\3;SI0.192,0.264;DR;\n"},
  });
  // clang-format on
}

// Positions are written in tenths of a point. The line from x 30 to -5 is cut at the left edge and
// becomes 300 tenths from 0, and the line that passes below the sheet adds no bytes.
TEST_F(Devices, WritePcl) {
  // One dot at y 10, half a point square; x is in tenths of a point, so 115 stands for 11.5.
  const auto dot = [](const std::string& x) { return "\033&a" + x + "h100V\033*c5h5v0P"; };
  // clang-format off
  expect_bytes(pcl, {
      {[](plotter& d) { d.set_text_size(14); d.text({5, 10}, "a\fb"); d.text({-1, 10}, "c"); },
       "\033(s14V\033&a50h200V\033(s3Ba b\033(s0B"},
      {[](plotter& d) { d.line({30, 10}, {-5, 10}); d.line({3, 9}, {3, 5}); },
       "\033&a00h100V\033*c100g300h7v0P\033&a30h50V\033*c100g7h40v0P"},
      {[](plotter& d) { d.line({10, 10}, {13, 10}, 14); },
       dot("100") + dot("100") + dot("115") + dot("120")},
      {[](plotter& d) { d.line({-9000, 700}, {9000, 900}, 1); }, ""},
      {[](plotter& d) { for (int p : {0, 6}) d.fill_box({1, 9, 3, 2}, p); },
       "\033&a10h20V\033*c1g20h70v3P\033&a10h20V\033*c10g20h70v2P"},
      {[](plotter& d) { d.marker({10, 10}, 0, 1, 1); d.new_page(); }, "\033&a70h100V.\f\033&l1O"},
  });
  // clang-format on
}

// Some literals are split before a letter because a hex escape takes in every hex digit that
// follows: \x1F directly followed by a would be read as one longer number.
TEST_F(Devices, WriteWpg) {
  // The square with corners (1, 1) and (3, 3). The fill passes them in reverse and must still give
  // the same bytes as the box.
  const std::string square = "\7\x08\1\0\xCD\x20\2\0\2\0"s, pen_6 = "\2\4\1\6\1\0"s;
  // clang-format off
  expect_bytes(wpg, {
      {[](plotter& d) { d.text_centred({1, 0}, "a"); d.text_centred({-1, 0}, "bc"); },
       "\x0D\x16\x84\0\x20\1\0\0\0\0\0\0\0\0\0\0\x50\x11\0\1\0\1\0\0"
       "\x0C\7\1\0\1\0\xB0\x1F" "a\x0C\x08\2\0\xFF\xFF\xB0\x1F" "bc"s},
      {[](plotter& d) { d.fill_box({3, 3, 1, 1}, 5); d.box({1, 1, 3, 3}, 5); },
       "\1\2\1\6" + pen_6 + square + "\1\2\0\6"s + square},
      {[](plotter& d) { d.line({1, 0}, {2, 0}, 25); }, pen_6 + "\5\x08\1\0\xD0\x20\2\0\xD0\x20"s},
      {[](plotter& d) { d.marker({1, 0}, 0, 25, 5); },
       "\1\2\1\6\x09\x10\1\0\xD0\x20\x32\0\x32\0\0\0\0\0\x68\1\0\0"s},
  });
  // clang-format on
}

TEST_F(Devices, CentrePostScriptMarkersOnTheirPoints) {
  for (int symbol = 0; symbol <= 7; ++symbol) {
    // The landscape origin of this device is at (72, 18), so the point lands at 72 + 228 = 300 and
    // 18 + 504 - 222 = 300.
    bytes_of(epsf, [&](plotter& d) { d.marker({228, 222}, symbol, 20, 20); });  // at (300, 300)
    const shell_result gs = run_shell("gs -q -dBATCH -dNOPAUSE -sDEVICE=bbox " + plot_file);
    int left, bottom, right, top;
    // The skipped word is the name that Ghostscript prints before the four numbers of the bounding
    // box.
    ASSERT_EQ(std::sscanf(gs.output.c_str(), "%*s %d %d %d %d", &left, &bottom, &right, &top), 4);
    EXPECT_NEAR((left + right) / 2.0, 300, 1) << "symbol " << symbol;
    EXPECT_NEAR((bottom + top) / 2.0, 300, 1) << "symbol " << symbol;
  }
}

TEST_F(Devices, WriteReadableFilesWhateverIsDrawn) {
  for (const device_type type : all_devices) {
    SCOPED_TRACE(static_cast<int>(type));
    bytes_of(type, [](plotter& d) {
      // Runs one past the last colour; the remainders also give symbols up to 10 and sizes from 0,
      // and the fill starts at -1.
      for (int style = 0; style <= max_colour + 1; ++style) {
        const int x = 100 + 10 * style;
        d.marker({x, 100}, style % 11, style, style % 7);
        d.fill_box({x, 200, x + 9, 195}, style - 1);
        d.line({x, 300}, {x + 9, 320}, style);
      }
      d.new_page();
      // Characters with a meaning in one of the formats: brackets, backslash and percent sign in
      // PostScript, 3 as the end of an HP-GL label, escape at the start of a PCL command.
      for (const char* label : {"C:\\", "a\\) quit %", "\3;XX;", "\033E\4\f\n\x7F\xE4"}) {
        d.text({200, 200}, label);
      }
      d.text_centred({0, 0}, std::string(300, 'w'));
      d.new_page();
      // Sizes and corners at the limits of int, where adding to or subtracting from a coordinate
      // could overflow.
      for (int symbol = 0; symbol <= 9; ++symbol) d.marker({300, 300}, symbol, 25, INT_MAX);
      d.polygon({{{INT_MIN, 5}, {INT_MAX, INT_MAX}, {200, 200}}}, INT_MAX);
      d.box({INT_MAX, INT_MAX, INT_MIN, INT_MIN});
      d.fill_box({200, 200, 300, 300}, INT_MAX);
    });
    expect_readable(type);
  }
}

// The sheet is 792 x 612 points, and a dot falls on every half point, both edges included.
TEST_F(Devices, SetEveryPclDotThatIsOnTheSheet) {
  // Counts the command that ends each dot, so the result is the number of dots written.
  const auto dots = [](point from, point to) {
    return occurrences(bytes_of(device_type::pcl, [&](plotter& d) { d.line(from, to, 1); }), "0P");
  };
  EXPECT_EQ(dots({-9000, 5}, {9000, 5}), 1585);
  EXPECT_EQ(dots({9000, 5}, {-9000, 5}), 1585);
  // A slanting line is stepped along its longer direction on the sheet; here the height decides,
  // with 2 * 612 + 1 = 1225 dots.
  EXPECT_EQ(dots({9000, 9000}, {-9000, -9000}), 1225);
  EXPECT_EQ(dots({5, -9000}, {6, 9000}), 1225);
  // On this line x + y is -8995, so it never meets the sheet, although its ends lie on either side
  // of both axes.
  EXPECT_EQ(dots({-9000, 5}, {5, -9000}), 0);
}

TEST_F(Devices, AreOpenOnlyWithATypeAndAFile) {
  set("$xy", {{1, 2}, {3, 4}});
  EXPECT_THAT(call("hplot($xy)"),
              StartsWith("|FAIL|29|Cannot open output file , no output device"));
  run("%device type=1");
  EXPECT_EQ(error_of("hplot($xy)"), 29);

  run("%device type=5 file=a\nhplot($xy)");
  // The command fails for want of a type, yet it has already finished the file that was open:
  // a.wpg has its ending, and nothing is created for b.
  EXPECT_EQ(error_of("%device file=b"), 29);
  EXPECT_THAT(read_file("a.wpg"), EndsWith("\x10\0"s));
  EXPECT_FALSE(file_exists("b.out"));
}

TEST_F(Devices, StayOpenAfterAWarningButDrawNothingAfterAFailure) {
  set("$xy", {{1, 2}, {3, 4}});
  open_device();
  EXPECT_THAT(call("%% ls"), StartsWith("|WARN|"));
  run("hplot($xy)");
  // The failing plot finishes the file, which keeps the two circles of the plot before it. After
  // that the device counts as closed, and selecting type 1 must not write a second ending.
  EXPECT_EQ(error_of("hplot($xy, font=0)"), 27);
  const std::string finished = read_file(plot_file);
  EXPECT_EQ(read_postscript(finished)[0].circles.size(), 2u);
  EXPECT_EQ(ghostscript_reads(plot_file), 1);

  EXPECT_EQ(error_of("hplot($xy)"), 29);
  run("%device type=1");
  EXPECT_EQ(read_file(plot_file), finished);
}

TEST_F(Devices, ReportAFullDisk) {
  set("$xy", {{1, 2}, {3, 4}});
  for (const device_type type : all_devices) {
    open_device(type);
    plotter& device = gr_begin_plot();
    // Gives end_plot something to write, so that the failing write is reached there.
    device.line({200, 200}, {300, 200});
    sys_faults.failing_write = 1;
    EXPECT_THROW(device.end_plot(), failure);
    sys_faults.failing_write = 2;  // the close
    EXPECT_THROW(gr_close_device(), failure);
    // A failed close still gives up the device; otherwise the next round could not open its own.
    EXPECT_EQ(error_of("hplot($xy)"), 29);
  }
  // On Linux, /dev/full refuses data as a full disk does. The error already comes from the command
  // that opens the file.
  EXPECT_THAT(call("%device type=1 file=/dev/full."), StartsWith("|FAIL|40|Write error"));
}

}  // namespace
}  // namespace durvomat
