// The clock, the process and where it was installed.
#pragma once

#include <string>

namespace durvomat {

struct local_time {
  int year, month, day;
  int hour, minute, second;
};

local_time sys_local_time();

// The directory that holds the library, or the program that the engine is linked into.
std::string sys_module_directory();

// Calls `handler` on every interrupt signal. Reads that the signal falls into go on.
void sys_on_interrupt(void (*handler)(int));

// Makes a write past the process's file-size limit fail, as on a full disk, instead of ending the
// process by the signal SIGXFSZ. For a program of its own: a library leaves its host's signals
// alone.
void sys_ignore_file_size_limit_signal();

}  // namespace durvomat
