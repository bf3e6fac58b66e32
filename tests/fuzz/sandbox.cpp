/*
 * Runs engine lines in a scratch folder and aborts on a finding. The first sandbox sets up the
 * limits, the signal handler and the folder for the whole process; each later one only enters the
 * folder and starts a new time budget. run() arms a timer around the engine call, then inspects
 * the status, the arrays and the cells. The destructor resets the engine and empties the folder,
 * so sandboxes must follow one another and not overlap.
 */
#include "fuzz/sandbox.h"

#include <sys/resource.h>
#include <sys/time.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "data/field_spec.h"
#include "durvomat.h"
#include "graphics/devices/device.h"
#include "language/session.h"
#include "platform/faults.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "store/array.h"
#include "store/strings.h"

namespace durvomat {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t most_memory = 16 << 20;
constexpr rlim_t largest_file = 32 << 20;  // the paging file too

// Processor time, so that a busy machine makes no findings. The first tick interrupts the line.
constexpr timeval tick = {.tv_usec = 250'000};
constexpr int ticks_of_a_hang = 80;
volatile std::sig_atomic_t ticks = 0;

// Every tick raises the flag again, in case the engine has cleared it and gone on.
void on_tick(int) {
  err_interrupt_flag = 1;
  ticks = ticks + 1;
  require(ticks < ticks_of_a_hang, "the line does not heed the interrupt");
}

// An empty period disarms the timer.
void set_timer(timeval period) {
  const itimerval timer = {period, period};
  setitimer(ITIMER_PROF, &timer, nullptr);
}

// What is done once for the process.
struct confinement {
  confinement() {
    std::string name = fs::temp_directory_path() / "durvomat-fuzz-XXXXXX";
    // mkdtemp replaces the X's in name itself, so the folder can be taken from it afterwards.
    require(mkdtemp(name.data()), "no scratch folder");
    folder = fs::absolute(name);
    unsetenv("NUTMP");
    sys_faults = {.memory_limit = most_memory, .confined = true};

    const rlimit file_size = {largest_file, largest_file};
    require(setrlimit(RLIMIT_FSIZE, &file_size) == 0, "no limit on files");
    // With the signal ignored, a write beyond the limit fails as an ordinary error instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);

    struct sigaction action {};
    action.sa_handler = on_tick;
    // System calls resume after a tick, so that the engine does not see them fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGPROF, &action, nullptr);

    require(std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout),
            "no null device");
  }
  // This runs at a normal exit. An abort skips it, and the folder stays behind.
  ~confinement() { fs::remove_all(folder); }

  // Being a member initializer, this is evaluated before any sandbox changes the current folder.
  const fs::path home = fs::current_path();
  fs::path folder;
};

const confinement& confined() {
  static const confinement once;
  return once;
}

bool stands_for_something(value v) {
  if (val_is_number(v) || v == val_missing_value) return true;
  // A date must survive the way to its day number and back; a text code must lead to a text that
  // is not empty.
  if (val_is_date(v)) return val_make_date(val_date_day(v)) == v;
  return !chs_text_of_code(v).empty();
}

void check_cells() try {
  for (const vector_record* column : vec_table()) {
    require(stands_for_something(column->name), "a label stands for nothing");
    vec_each_block(*column, [](std::span<const value> cells, int) {
      require(std::ranges::all_of(cells, stands_for_something), "a cell stands for nothing");
    });
  }
} catch (const failure&) {
  // The paging file is full.
}

void check_nothing_left_behind() {
  require(blk_outstanding() == 0, "a temporary block is left");
  int links = 0;
  // Each link of a vector must belong to a column of some array: links of 2 and 1 call for 3
  // columns in all. A remainder means a vector that no array accounts for.
  for (const vector_record* column : vec_table()) links += column->links;
  for (const array_handle* a : arr_directory()) {
    require(arr_is_kept(*a) && a->holders == 0 && a->uses == 0, "an array is left or still held");
    links -= a->cols;
  }
  require(links == 0, "a vector is left");
}

void reset_engine() {
  cmd_attempt(gr_close_device);
  cmd_session() = {};
  out_channel() = {};
  dat_field_spec("");
  arr_delete_all();
  cmd_settings = {};
  val_settings = {};
  chs_settings = {};
}

}  // namespace

sandbox::sandbox() {
  // confined() is called before the folder changes, so its first call still sees the original one.
  fs::current_path(confined().folder);
  ticks = 0;
}

sandbox::~sandbox() {
  // The engine lets go of its device and arrays before their files are removed.
  reset_engine();
  for (const fs::path& file : fs::directory_iterator(confined().folder)) fs::remove(file);
  fs::current_path(confined().home);
}

void sandbox::write(const std::string& name, std::string_view bytes) const {
  std::ofstream(name, std::ios::binary) << bytes;
}

void sandbox::write_pair(const std::string& first, const std::string& second,
                         std::string_view bytes) const {
  const std::size_t zero = bytes.find('\0');
  // Without a zero byte the first file gets everything and the second is not written.
  write(first, bytes.substr(0, zero));
  if (zero != bytes.npos) write(second, bytes.substr(zero + 1));
}

bool sandbox::run(std::string_view line) const {
  if (out_of_time()) return false;
  set_timer(tick);
  char* returned = CallStatEngine(std::string(line).c_str());
  // The timer is stopped before the flag is cleared; a tick in between would otherwise interrupt
  // the next line.
  set_timer({});
  err_interrupt_flag = 0;
  // The status is copied so that the engine's buffer can be freed before a check aborts or
  // returns.
  const std::string status = returned;
  std::free(returned);

  // A message may quote the input, so only the first failure record counts.
  const std::size_t failed = status.find("|FAIL|");
  require(failed == status.npos || !status.substr(failed).starts_with("|FAIL|21|"), status.c_str());
  require(!status.starts_with("|WARN|300|unreleased "), status.c_str());
  check_nothing_left_behind();
  check_cells();
  return failed == status.npos;
}

// Each line gets a full tick of its own. Once one has used it up, the later lines of this input
// are not run.
bool sandbox::out_of_time() const { return ticks > 0; }

}  // namespace durvomat
