#pragma once

namespace durvomat {

// The interactive browser of the help file "nurel.cfg", on the console.
void hlp_help();

}  // namespace durvomat
