// Where warnings and failures go: the status text, the console and the results channel.
#pragma once

#include <string>

#include "errors/error.h"

namespace durvomat {

// Starts to collect a status text. The console program never does, and keeps none.
void err_begin_status() noexcept;

// The records since then, or "|SUCC|0|!". Valid until the next status text begins.
const char* err_status() noexcept;

// Finishes an open plot, then writes the console message and the status record. A call's status
// holds only its first failure.
void err_report_failure(const failure& failed, int line_number);

// For when not even a report can be allocated.
void err_report_no_memory() noexcept;

}  // namespace durvomat
