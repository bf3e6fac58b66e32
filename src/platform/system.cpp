/*
 * Reads the local clock, finds the directory of the running module and sets how the process reacts
 * to two signals.
 */
#include "platform/system.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace durvomat {

local_time sys_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // The C library counts years from 1900 and months from 0, hence the additions below.
  localtime_r(&now, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string sys_module_directory() {
  static constexpr char landmark = 0;
  Dl_info info{};
  void* found = nullptr;
  // The address of a static object in this module leads the loader to the module itself, whichever
  // program has loaded it.
  if (!dladdr1(&landmark, &info, &found, RTLD_DL_LINKMAP)) return ".";

  // The loader knows a library by its path, and the program itself by an empty name.
  const char* name = static_cast<const link_map*>(found)->l_name;
  // realpath allocates the result, so the pointer releases it with free.
  const std::unique_ptr<char, void (*)(void*)> full(
      realpath(*name ? name : "/proc/self/exe", nullptr), std::free);
  if (!full) return ".";
  const std::string path = full.get();
  return path.substr(0, path.rfind('/'));
}

void sys_on_interrupt(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

void sys_ignore_file_size_limit_signal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace durvomat
