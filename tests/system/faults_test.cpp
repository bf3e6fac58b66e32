// Every call, while the system refuses memory or fails to write: the result is the right answer or
// a numbered error, nothing leaks, no array or earlier file is lost, and the next call works.
#include <set>

#include "store/file.h"
#include "system/rehearsal.h"

namespace durvomat {
namespace {

constexpr std::int64_t endless = std::int64_t{1} << 60;
constexpr const char* earlier_bytes = "\"earlier\"\n";

class Faults : public rehearsal {
 protected:
  // Calls hinder(what the call uses when nothing fails) for each call, which is then to `attempt`
  // it under the faults of its choice.
  void for_each_call(auto hinder) {
    for (const std::string& lines : GetParam().calls) {
      SCOPED_TRACE(lines);
      lines_ = lines;
      earlier_.clear();
      prepare();
      earlier_ = perform(lines).written;

      prepare();
      hardship left{{.failing_allocation = endless, .failing_write = endless}, endless};
      right_ = perform(lines, left);
      hinder(usage{endless - left.system.failing_allocation, endless - left.system.failing_write,
                   endless - left.failing_new});
    }
  }

  struct usage {
    std::int64_t allocations, writes, news;
  };

  // Numbers from 1 to `last`, both ends among them.
  static std::set<std::int64_t> spread(std::int64_t last, int few) {
    const int steps = thorough() ? 150 : few - 1;
    std::set<std::int64_t> chosen;
    for (int k = 0; k <= steps && last > 0; ++k) chosen.insert(1 + (last - 1) * k / steps);
    return chosen;
  }

  void attempt(hardship faults, std::initializer_list<error_code> excuses) {
    const fault_plan& plan = faults.system;
    SCOPED_TRACE(testing::Message()
                 << "new " << faults.failing_new << ", allocation " << plan.failing_allocation
                 << " x " << plan.refusals << ", limit " << plan.memory_limit << ", write "
                 << plan.failing_write);
    prepare();
    const outcome got = perform(lines_, faults);
    if (got.error() < 0) {
      expect_right(got);
    } else {
      EXPECT_THAT(excuses, testing::Contains(error_code(got.error()))) << got.status;
      expect_files_intact(got.written);
    }
    expect_data_unchanged();
  }

  // After all its failures, the call is as good as new.
  void expect_recovery() {
    prepare();
    expect_right(perform(lines_));
  }

 private:
  void prepare() {
    tidy_up();
    set_ordinary_data();  // in memory again
    for (const auto& file : earlier_) write_file(file.first, earlier_bytes);
  }

  void expect_right(const outcome& got) const {
    EXPECT_EQ(got.status, right_.status);
    EXPECT_EQ(got.returned, right_.returned);
    EXPECT_TRUE(got.written == right_.written);
    const bool tells_of_memory = lines_ == "%dir" || lines_ == "%status";
    EXPECT_TRUE(tells_of_memory || got.printed == right_.printed) << got.printed;
  }

  void expect_files_intact(folder files) const {
    for (const auto& file : files) EXPECT_TRUE(right_.written.contains(file.first)) << file.first;
    for (const auto& [name, ignored] : earlier_) {
      if (files[name] == earlier_bytes) continue;
      EXPECT_EQ(files[fio_backup_name(name)], earlier_bytes) << name << " is lost";
      const bool is_a_stream = name.ends_with(".out") || name.ends_with(".cmd");
      EXPECT_TRUE(is_a_stream || files[name] == right_.written.at(name)) << name << " is cut short";
    }
  }

  std::string lines_;
  folder earlier_;  // the files that the call writes exist before it
  outcome right_;
};

TEST_P(Faults, MemoryIsRefused) {
  // One refusal moves the texts to the paging file; each further one moves a column.
  constexpr std::int64_t refusal_counts[] = {1, study_columns + 1, endless};
  for_each_call([&](usage used) {
    for (const std::int64_t n : spread(used.allocations, 4)) {
      for (const std::int64_t refusals : refusal_counts) {
        attempt({{.failing_allocation = n, .refusals = refusals}}, {error_code::storage_limit});
      }
    }
    for (const std::int64_t n : spread(used.news, 6)) {
      attempt({.failing_new = n}, {error_code::storage_limit});
    }
    expect_recovery();
  });
}

TEST_P(Faults, MemoryIsTight) {
  for_each_call([&](usage) {
    for (double limit = 4000; limit < 40000; limit *= thorough() ? 1.03 : 1.8) {
      attempt({{.memory_limit = std::size_t(limit)}}, {error_code::storage_limit});
    }
  });
}

TEST_P(Faults, TheDiskIsFull) {
  for_each_call([&](usage used) {
    for (const std::int64_t n : spread(used.writes, GetParam().name == "Files" ? 40 : 3)) {
      attempt({{.failing_write = n}}, {error_code::system});
    }
    // The paging file fails too.
    for (const std::int64_t n : spread(used.allocations, 2)) {
      attempt({{.failing_allocation = n, .refusals = endless, .failing_write = 1 + n % 5}},
              {error_code::system, error_code::storage_limit});
    }
    expect_recovery();
  });
}

INSTANTIATE_FOR_EVERY_CHAPTER(Faults);

}  // namespace
}  // namespace durvomat
