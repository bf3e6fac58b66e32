#include "store/paging.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/faults.h"
#include "store/array.h"
#include "store/strings.h"
#include "support/engine_test.h"
#include "support/failures.h"

namespace durvomat {
namespace {

using Paging = engine_test;

int paged_out_columns() { return std::ranges::count(vec_table(), true, &vector_record::paged_out); }

// The bytes of the nameless temporary files, which the process still holds open.
std::uintmax_t bytes_of_temporary_files() {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry, error).string();
    if (target.find("/nu") == target.npos || !target.ends_with(" (deleted)")) continue;
    bytes += std::filesystem::file_size(entry.path(), error);
  }
  return bytes;
}

TEST_F(Paging, ReusesAndMergesFreeExtents) {
  pag_reserve(200);
  pag_release(0, 10);
  pag_release(20, 10);
  pag_release(100, 40);
  pag_release(10, 10);
  EXPECT_EQ(pag_reserve(30), 0);
  EXPECT_EQ(pag_reserve(4), 136);
  EXPECT_EQ(pag_reserve(37), 200);
  std::byte byte;
  EXPECT_EQ(failure_of([&] { pag_read(237, {&byte, 1}); }), "55: Invalid paging address");
}

TEST_F(Paging, FreeSpaceAtTheEndShortensTheFile) {
  EXPECT_EQ(pag_reserve(100), 0);
  EXPECT_EQ(pag_reserve(50), 100);
  pag_release(100, 50);
  EXPECT_EQ(pag_reserve(10), 100);
  pag_release(0, 100);
  pag_release(100, 10);
  EXPECT_EQ(pag_reserve(30), 0);
  std::byte byte;
  EXPECT_EQ(failure_of([&] { pag_read(30, {&byte, 1}); }), "55: Invalid paging address");
}

TEST_F(Paging, PicksTheVictimBySize) {
  const vector_ptr large = vec_new(4000), small = vec_new(25), middle = vec_new(1000);
  EXPECT_EQ(vec_pick_victim(16000), large.get());
  EXPECT_EQ(vec_pick_victim(3000), middle.get());
  EXPECT_EQ(vec_pick_victim(20000), small.get());
}

TEST_F(Paging, ColumnsAndTextsSurviveInLittleMemory) {
  run("$words := character(1;;3000) + 'th'");
  sys_faults.memory_limit = 900'000;
  run("$wide := (1;;32700) + (0,,39)");  // 5 MB
  EXPECT_GT(paged_out_columns(), 30);
  run("assign($wide, (32700;1), -1)\n$more := $words + 'again'");
  EXPECT_CELLS("$wide[(1,4001,32700);(1,40)]", {{1, 40}, {4001, 4040}, {-1, 32739}});
  EXPECT_EQ(text_of("$more[1,3000]"), "1 th again; 3000 th again");
  EXPECT_LE(mem_bytes_in_use(), 900'000);

  sys_faults = {};
  EXPECT_CELLS("count(whole($wide == (1;;32700) + (0,,39)))", {{32700 * 40 - 1}}, 0);
  run("%delete *");
  EXPECT_EQ(text_of("'new'"), "new");
}

TEST_F(Paging, ASmallColumnComesBackAndIsNotWrittenTwice) {
  const vector_ptr v = vec_new(100);
  vec_fill(*v, 7);
  vec_page_out(*v);
  EXPECT_EQ(vec_get_real(*v, 100), 7);
  EXPECT_FALSE(v->paged_out);
  sys_faults.failing_write = 1;
  vec_page_out(*v);
  EXPECT_EQ(sys_faults.failing_write, 1);

  vec_put_real(*v, 1, 8);
  EXPECT_EQ(failure_of([&] { vec_page_out(*v); }), "40: Write error: ");
  EXPECT_EQ(vec_get_real(*v, 1), 8);
  vec_page_out(*v);
  EXPECT_EQ(vec_get_real(*v, 1), 8);
}

// A write that fails, as on a full disk, leaves no stretch reserved that was never written, which
// the next extent could be cut from.
TEST_F(Paging, AColumnThatFailsToMoveOutKeepsNoExtent) {
  const vector_ptr v = vec_new(100);
  vec_fill(*v, 7);
  sys_faults.failing_write = 1;
  EXPECT_EQ(failure_of([&] { vec_page_out(*v); }), "40: Write error: ");
  EXPECT_FALSE(v->paged_out);
  EXPECT_EQ(v->disk_offset, -1);
  EXPECT_EQ(pag_reserve(8), 0);
  EXPECT_EQ(vec_get_real(*v, 100), 7);
}

TEST_F(Paging, TextsThatFailToMoveOutGiveTheirRoomBack) {
  run("'one'\n'two'\n'three'");
  sys_faults.failing_write = 3;  // the second text; each is followed by its entry in the index
  EXPECT_EQ(failure_of([] { chs_page_out(); }), "40: Write error: ");
  EXPECT_EQ(pag_reserve(8), 0);
  EXPECT_EQ(text_of("'two', 'four'"), "two four");
}

// The trap of a full disk: the extents of the failed writes were handed out again from their far
// end, past all that had been written, and a table of texts once on disk stayed there, so that no
// new name could be made.
TEST_F(Paging, AfterAFullDiskNewNamesAndTextsWorkAndDeleteAllBringsTheTextsBack) {
  run("'a text'");
  sys_faults = {.memory_limit = 900'000, .temporary_file_room = 2'000'000};
  for (const char* name : {"$a", "$b"}) {
    EXPECT_EQ(call(name + std::string(" := (1;;32700) * (1,,300)")), "|FAIL|40|Write error: |!");
  }
  run("'after'\n$n := 'new', 'texts'\n$n");
  EXPECT_EQ(text_of("$n"), "new texts");

  EXPECT_GT(bytes_of_temporary_files(), 0);
  run("%delete *");
  EXPECT_EQ(bytes_of_temporary_files(), 0);
  sys_faults.temporary_file_room = 1;  // the disk is full now
  run("$m := 1\n'after'\n%dir");
  EXPECT_EQ(text_of("$m, 'more'"), "1 more");
  EXPECT_LE(mem_bytes_in_use(), 900'000);
}

TEST_F(Paging, FailsCleanlyWhenItCannotHelp) {
  run("$a := 1;;9000");
  sys_faults.memory_limit = 20'000;
  setenv("NUTMP", std::string(235, 'x').c_str(), true);
  EXPECT_EQ(call("$a + 1"), "|FAIL|55|Could not creat temporary file for paging|!");
  unsetenv("NUTMP");
  EXPECT_THAT(call("$a + 1"), HasSubstr("|FAIL|46|Storage limit exceeded - "));
  sys_faults = {};
  EXPECT_CELLS("$a[9000]", {{9000}});
}

}  // namespace
}  // namespace durvomat
