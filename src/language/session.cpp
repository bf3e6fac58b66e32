#include "language/session.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "graphics/devices/device.h"
#include "language/line_compiler.h"
#include "language/reporting.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/module_state.h"
#include "runtime/output.h"
#include "store/memory.h"
#include "store/paging.h"
#include "store/strings.h"

namespace durvomat {
namespace {

void drop_program() {
  cmd_session().program.clear();
  cmd_session().open_blocks.clear();
}

// Whether the exception in flight says that the store is full: a request of counted memory failed
// since `failed_before`, whatever it met (error 46, or a full disk where making room had to write),
// the system found no memory for a list that the store does not count, or one of the store's tables
// has no room left, such as that of the texts (error 39, which compiling a line meets only there).
bool store_is_full(std::int64_t failed_before) noexcept {
  if (mem_requests_failed() != failed_before) return true;
  try {
    throw;
  } catch (const failure& failed) {
    return failed.code() == error_code::out_of_range;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::length_error&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A line that does not compile leaves no trace in the program, so that a block that is being typed
// stays open with its earlier lines and the line can be typed again. A line that found the store
// full ends every open block instead: nothing in a block runs, and gives room back, before it
// closes, so the block would run without that line, and a loop without its step might never end.
void compile_or_forget(std::string_view line) {
  session& s = cmd_session();
  const std::size_t records = s.program.size();
  const std::int64_t failed_before = mem_requests_failed();
  std::vector<block_kind> open_blocks;
  try {
    open_blocks = s.open_blocks;  // this too may run out of memory
    cmd_compile_line(line);
  } catch (...) {
    if (store_is_full(failed_before)) {
      drop_program();
    } else {
      s.program.resize(records);
      s.open_blocks.swap(open_blocks);
    }
    throw;
  }
}

// The clean-up after a failure. Unwinding has already released what the failed work held.
void err_recover() {
  session& s = cmd_session();
  if (!s.include_files.empty()) {
    con_write(err_template(error_code::include_terminated));
    con_write("\n");
    s.include_files.clear();
    drop_program();
  }
  s.running_line = 0;
  vec_collect_garbage(leak_warnings::off);
  blk_release_all(leak_warnings::off);
  out_channel().screen_copy = true;
  out_channel().unfinished_line.clear();
}

// Throws the exception in flight again, as a failure.
void rethrow_as_failure() {
  try {
    throw;
  } catch (const failure&) {
    throw;
  } catch (const mem_refusal& refused) {
    err_raise(error_code::storage_limit, refused.requested, refused.in_use);
  } catch (const std::bad_alloc&) {  // of a text or list that the store does not count
    err_raise(error_code::storage_limit, 0, mem_bytes_in_use());
  } catch (const std::length_error&) {
    err_raise(error_code::storage_limit, 0, mem_bytes_in_use());
  } catch (const std::exception& unexpected) {
    err_raise(error_code::internal, unexpected.what());
  }
}

void report_exception_in_flight() noexcept {
  try {
    try {
      rethrow_as_failure();
    } catch (const failure& failed) {
      err_report_failure(failed, cmd_session().running_line);
    }
  } catch (...) {
    err_report_no_memory();
  }
}

}  // namespace

session& cmd_session() { return module_state<session>(); }

void cmd_run_line(std::string_view line) {
  session& s = cmd_session();
  if (s.open_blocks.empty()) {
    s.program.clear();
    s.line_counter = 0;
  }
  ++s.line_counter;
  compile_or_forget(line);
  if (s.open_blocks.empty()) cmd_run_program(s.program, s.running_line);
  s.running_line = 0;
}

void cmd_open_include(std::string_view name) {
  include_file opened{fio_open(name, file_mode::read)};
  if (sys_file_kind(sys_path(name)) == file_kind::regular) opened.end = opened.source.size();
  cmd_session().include_files.push_back(std::move(opened));
}

std::optional<std::string> cmd_next_included_line() {
  for (auto& files = cmd_session().include_files; !files.empty(); files.pop_back()) {
    const auto& [source, end] = files.back();
    if (end && source.position() >= *end) continue;
    auto line = fio_read_line(source.stream(), command_line_size, continuation::on);
    if (line) return line;
  }
  return std::nullopt;
}

bool cmd_attempt(const std::function<void()>& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception&) {
    report_exception_in_flight();
  }
  err_recover();
  return false;
}

void cmd_flush_files() {
  con_flush();
  out_close(out_channel().results_file);
  if (out_channel().output_copy) out_channel().output_copy->flush();
  if (cmd_session().echo_file) cmd_session().echo_file->flush();
  gr_flush_device();
}

void cmd_shutdown() {
  cmd_session().include_files.clear();
  bool complete = cmd_attempt(gr_close_device);
  for (std::optional<file>* open_file :
       {&cmd_session().echo_file, &out_channel().output_copy, &out_channel().results_file}) {
    complete &= cmd_attempt([&] { out_close(*open_file); });
  }
  con_write("\n");
  pag_close();
  chs_close_index_file();
  std::exit(complete ? EXIT_SUCCESS : EXIT_FAILURE);
}

}  // namespace durvomat
