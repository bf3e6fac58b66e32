// What the fuzz targets of the engine share.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/target.h"

namespace durvomat {

// The engine's surroundings for one input: an empty folder that no file name leads out of, no
// console, and bounds on memory, file size and time. It leaves the engine as it was at the start.
class sandbox {
 public:
  sandbox();
  sandbox(const sandbox&) = delete;
  ~sandbox();

  void write(const std::string& name, std::string_view bytes) const;

  // Writes what comes before the first zero byte into one file, and what follows into the other.
  void write_pair(const std::string& first, const std::string& second,
                  std::string_view bytes) const;

  // Runs a line, and tells whether it succeeded. Any failure will do but an internal error; nor may
  // the line leak, make a cell that stands for nothing, or be deaf to the interrupt.
  bool run(std::string_view line) const;

  // Whether the input has used up its time. Lines then fail without being run.
  bool out_of_time() const;
};

}  // namespace durvomat
