// The fixture that performs the calls of the repertoire, each from the same clean start.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "errors/error_code.h"
#include "platform/faults.h"
#include "system/repertoire.h"

namespace durvomat {

using columns = std::vector<std::vector<value>>;
using folder = std::map<std::string, std::string>;  // the bytes of each file

struct hardship {
  fault_plan system;
  std::int64_t failing_new = 0;
};

// All that a call gave.
struct outcome {
  std::string status;
  std::string printed;
  columns returned;
  folder written;

  // The number of the failure; -1 when there was none.
  int error() const;
};

class rehearsal : public engine_test, public testing::WithParamInterface<chapter> {
 protected:
  static constexpr int usual_rows = 24;

  // With DURVOMAT_THOROUGH in the environment, the tests take many more cases than CI has time for.
  static bool thorough();

  void SetUp() override;

  // Forgets all arrays and texts, and makes $d, $x and $n of new cells.
  void set_data(const std::function<grid()>& make_cells);
  void set_ordinary_data();

  // Undoes what a call did to the settings, to the folder, and to other arrays than the data.
  void tidy_up();

  // Makes one call of the host of the lines. The faults hold for just that time; afterwards they
  // hold what is left of their counts.
  outcome perform(const std::string& lines, hardship& faults);
  outcome perform(const std::string& lines);

  const columns& data() const { return data_.at("$d"); }
  void expect_data_unchanged() const;

 private:
  folder inputs_;
  std::map<std::string, columns> data_;
};

}  // namespace durvomat
