/*
 * Checks how files are named, found, backed up and read, and then the save file that %save writes
 * and %retrieve reads. The byte string saved is shared: one test expects %save to produce it,
 * another cuts and alters it to see that %retrieve refuses the result. Names are relative, so the
 * files land in the test's folder. The failure tests look at the state afterwards as well as at
 * the error number, since old data must outlive a failed operation.
 */
#include "store/file.h"

#include <filesystem>

#include "platform/faults.h"
#include "store/array.h"
#include "support/engine_test.h"
#include "support/failures.h"

namespace durvomat {
namespace {

using namespace std::string_literals;
using File = engine_test;
using SaveFile = engine_test;

TEST_F(File, NamesGetExtensionsAndBackups) {
  // The name ends at the blank. A final dot counts as an extension, while a dot in a folder's name
  // does not.
  EXPECT_EQ(fio_default_ext("x.y more", ".dat"), "x.y");
  EXPECT_EQ(fio_default_ext("x.", ".dat"), "x.");
  EXPECT_EQ(fio_default_ext("dir.old\\x", ".dat"), "dir.old\\x.dat");
  // 236 letters and the 4 characters of .dat make 240, which is refused.
  EXPECT_EQ(failure_of([] { fio_default_ext(std::string(236, 'x'), ".dat"); }),
            "10: File name too long");
  // A lower-case extension leaves its first letter after .bk, as in .dat to .bkd; capitals or no
  // extension give .bak.
  for (const auto& [name, backup] : {std::pair{"a.dat", "a.bkd"},
                                     {"a.b.vud", "a.b.bkv"},
                                     {"a.DAT", "a.bak"},
                                     {"v1.d/notes", "v1.d/notes.bak"}}) {
    EXPECT_EQ(fio_backup_name(name), backup);
  }
}

TEST_F(File, IsFoundWhateverItsCaseAndSeparators) {
  std::filesystem::create_directory("Sub");
  write_file("Sub/SURVEY.DAT", "old");
  fio_replace("sub\\survey.dat", [](file& f) { f.write("new"); });
  EXPECT_EQ(read_file("Sub/SURVEY.DAT"), "new");
  EXPECT_EQ(read_file("Sub/survey.bkd"), "old");
}

TEST_F(File, NothingIsOverwrittenWithoutItsBackup) {
  write_file("a.out", "precious");
  // A folder with the backup's name makes the backup impossible, so the output must fail before
  // a.out is touched.
  std::filesystem::create_directory("a.bko");
  EXPECT_EQ(error_of("%output a"), 29);
  EXPECT_EQ(read_file("a.out"), "precious");
  EXPECT_EQ(error_of("%output a.bko"), 29);
  EXPECT_EQ(error_of("%save a.bko"), 29);
  EXPECT_EQ(call("%include a.bko"),
            "|WARN|300|Is a directory|!|FAIL|28|Cannot open input file a.bko, check spelling or "
            "specify the full path name|!");
}

TEST_F(File, LinesLoseTheirEndsAndMayContinue) {
  // The literal is split after \x1A because the a and f of "after" are hexadecimal digits and
  // would join the escape.
  write_file("t", "1 2 ~\r\n3\t\r\n" + std::string(40, 'x') +
                      "~\nrest\n\nlast\n\x1A"
                      "after\n");
  const file in = fio_open("t", file_mode::read);
  const auto next = [&] { return fio_read_line(in.stream(), 16, continuation::on); };
  EXPECT_EQ(next(), "1 2 3");
  // The line that is too long is used up together with its continuation "rest", so the next read
  // gives the empty line. Later \x1A ends the input, and "after" is not returned.
  EXPECT_EQ(failure_of(next), "16: Input line was too long");
  EXPECT_EQ(next(), "");
  EXPECT_EQ(next(), "last");
  EXPECT_EQ(next(), std::nullopt);
  EXPECT_EQ(next(), std::nullopt);
}

TEST_F(File, AShortReadNamesItsChunk) {
  write_file("t", std::string(500, 'x'));
  file in = fio_open("t", file_mode::read);
  std::vector<std::byte> buffer(600);
  // The third chunk starts at 400, where 100 of its 200 bytes are left.
  EXPECT_EQ(failure_of([&] { fio_read_blocks(in, buffer, 200); }),
            "57: Unexpected end of file found, can not read 200 by 1 from 400");
}

// $x, one column labelled L: 1.5, missing, and "abc" as the first text of the saving engine.
const std::string saved =
    "53\1\0"
    "\0\0"
    "\2\0$x"
    "\3\0\0\0"
    "\1\0\0\0"
    "\1\0\0\0"
    "\4L\0"
    "\0\0\xC0\x3F"
    "\0\0\x80\xFE"
    "\0\0\0\x71"
    "\3\0abc"s;

TEST_F(SaveFile, HasItsDocumentedBytes) {
  run("$x := 1.5;?;'abc'\n$l := 'L'\n%label $x $l\n%save f $x");
  EXPECT_EQ(read_file("f.vud"), saved);
  run("%delete *\n%save none\n$other := 'first';'second'\n%retrieve f");
  EXPECT_EQ(read_file("none.vud"), "53\0\0\0\0"s);
  EXPECT_EQ(text_of("$x"), "1.5; *; abc");
  EXPECT_EQ(labels_of("$x"), "L");

  // Offsets 23 and 24 hold the label L and its closing zero. Without them, and with 50 in place of
  // 53 at the start, the file must load with a missing label.
  write_file("old.vud", std::string(saved).replace(23, 2, "").replace(1, 1, "0"));
  run("%retrieve old");
  EXPECT_EQ(text_of("$x"), "1.5; *; abc");
  EXPECT_EQ(labels_of("$x"), "*");
}

TEST_F(SaveFile, KeepsEverythingInBothPrecisions) {
  load("iris");
  use_double_precision();
  const std::string printed = run("iris");
  run("$none := ()\n$n := 'p';'q'\n%name $n\n%save all\n%delete *\n%retrieve all");
  // With the data file gone, iris can come from the retrieved save file alone.
  std::filesystem::remove("iris.dat");
  EXPECT_EQ(run("iris"), printed);
  EXPECT_CELLS("$none", {});
  EXPECT_EQ(text_of("getlabels(ones(2,2))"), "p; q");
  val_settings.double_precision = false;
  run("%retrieve all");
  // The file holds doubles, but is now read in single precision; tolerance 0 demands exactly the
  // float nearest to 5.9.
  EXPECT_CELLS("iris[150;1]", {{5.9f}}, 0);
}

TEST_F(SaveFile, ADamagedFileReplacesNothing) {
  run("$x := 42");
  const auto retrieved = [&](const std::string& bytes) {
    write_file("f.vud", bytes);
    return error_of("%retrieve f");
  };
  for (std::size_t n = 0; n < saved.size(); ++n) EXPECT_EQ(retrieved(saved.substr(0, n)), 57) << n;
  // Each pair is an offset into saved and its new byte. At offset 11, \x80 turns the row count 3
  // into 3 + 128 * 256 = 32771, above the limit of 32700. At offset 6 the name's length becomes
  // 80, more than the whole file, and must be refused as such (37) before reading runs into the
  // end (57).
  const std::pair<int, char> forgeries[] = {{1, '4'},     {3, '\xFF'}, {6, 80},
                                            {11, '\x80'}, {15, 64},    {18, 0},
                                            {18, 2},      {28, 0x71},  {37, '\xF0'}};
  for (const auto& [offset, byte] : forgeries) {
    std::string forged = saved + "\1\0z"s;
    forged[offset] = byte;
    EXPECT_EQ(retrieved(forged), 37) << offset;
  }
  EXPECT_CELLS("$x", {{42}});
}

TEST_F(SaveFile, AFailedSaveLeavesTheFileAndItsBackup) {
  run("$x := 1\n%save f\n$x := 2\n%save f\n$x := 'three'");
  const std::string current = read_file("f.vud"), backup = read_file("f.bkv");
  EXPECT_EQ(call("%save f $x $typo"), "|FAIL|14|Internal variable $typo does not exist|!");
  // Makes the first 14 writes of a save fail in turn. If a save needed fewer, the call would
  // succeed and the assertion would stop the test.
  for (int n = 1; n <= 14; ++n) {
    sys_faults.failing_write = n;
    ASSERT_EQ(call("%save f"), "|FAIL|40|Write error: |!") << n;
    EXPECT_EQ(read_file("f.vud"), current);
    EXPECT_EQ(read_file("f.bkv"), backup);
  }
  EXPECT_EQ(run_shell("ls -A").output, "f.bkv\nf.vud\nresults.out\n");
}

}  // namespace
}  // namespace durvomat
