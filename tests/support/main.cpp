#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs each test in a new, empty folder. The folder of a failed test is kept for a look.
class empty_folder_per_test : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    folder_ = (std::filesystem::temp_directory_path() / "durvomat-test-XXXXXX").string();
    if (!mkdtemp(folder_.data())) std::abort();
    std::filesystem::current_path(folder_);
  }

  void OnTestEnd(const testing::TestInfo& test) override {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    if (test.result()->Failed()) {
      std::printf("The test's files are in %s\n", folder_.c_str());
    } else {
      std::filesystem::remove_all(folder_);
    }
  }

  std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new empty_folder_per_test);
  return RUN_ALL_TESTS();
}
