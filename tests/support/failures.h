#pragma once

#include <string>

#include "errors/error.h"

namespace durvomat {

// "39: Entries out of range, ..." for the failure that the work raises; empty when it raises none.
std::string failure_of(auto work) {
  try {
    work();
  } catch (const failure& failed) {
    return std::to_string(static_cast<int>(failed.code())) + ": " + failed.what();
  }
  return {};
}

}  // namespace durvomat
