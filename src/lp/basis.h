// The working basis of the simplex method, and the steps that change it.
//
// Only the active rows, those that bind or are being made feasible, are in the basis, so the order
// of the inverse is their number and not m. Each of its slots holds one active row and one basic
// variable, which need not have anything to do with each other. The other rows are followed through
// their slacks; a row joins when it is violated or blocks a step, and leaves when its own slack is
// basic and feasible.
#pragma once

#include <array>

#include "lp/output.h"
#include "lp/problem.h"

namespace hobrantix {

inline constexpr int mxsize = 100;  // the most active rows

// With room for slot mxsize + 1, which a row is given before it is refused.
template <typename T>
using per_slot = std::array<T, mxsize + 2>;

// The numbers appear in the iteration log.
enum class end_state {
  running = 0,
  optimum = 1,
  infeasible = 2,
  unbounded = 3,
  inverse_full = 4,
  iteration_limit = 5,
  store_full = 6,
};

// Values of lp_basis::col_status, other than the slot of a basic column.
inline constexpr int at_upper_bound = -1;
inline constexpr int at_zero = 0;

// Values of lp_basis::row, other than a slot or size + i.
inline constexpr int bound_flip = -1;
inline constexpr int nothing_blocks = 0;

struct lp_basis {
  end_state IST;
  long long itr;     // one more than the steps taken; wide enough to pass any ITRMAX
  double objective;  // cost . x

  int size;                            // active rows
  per_row<int> iseff;                  // the slot of an active row, else 0
  per_slot<int> slot_row;              // the active row
  per_slot<double> slot_dual;          // and its dual value
  per_slot<int> slot_var;              // the basic variable
  per_slot<double> slot_value;         // and its value
  per_slot<per_slot<double>> inverse;  // [slot of a basic variable][slot of an active row]
  per_column<int> col_status;

  // The solution by column and by row, as chslck left it.
  per_column<double> x;
  per_column<double> dj;  // yA - c
  per_row<double> y;
  per_row<double> slack;
  bool full_recompute;  // the slacks have yet to be computed from the rows

  // Infeasibility is removed one basic variable at a time: the "row in progress".
  int negi;   // its slot, or 0
  double Dr;  // +1 when it has to rise, -1 when it has to fall
  int negr;   // the most violated inactive row, or 0

  // The step.
  int Xin;                   // entering variable, or 0 when there is none
  int Xout;                  // leaving variable
  double XKP;                // +1 when Xin rises, -1 when it falls
  double yac;                // what a unit step takes off the objective
  double theta;              // length of the step
  int row;                   // what blocks it: a slot, or size + i for the inactive row i
  per_slot<double> alpha;    // how fast each basic variable falls as Xin rises
  per_row<double> row_rate;  // how fast A_i x rises with Xin, for the inactive rows
  double Xnew;               // the new value of Xin, for the log

  int size1() const { return size + 1; }  // the next free slot
  bool is_basic(int column) const { return col_status[column] > 0; }
};

// How far a slack is on the feasible side of zero: negative when its row is violated.
double slack_margin(double rowtype, double slack);

// The direction Dr in which an infeasible variable has to move.
inline double direction_to_feasibility(double value) { return value > 0.0 ? -1.0 : 1.0; }

// Sets up the start on a zeroed basis: x = 0, with row 1 active and its slack basic.
void lp_init_basis(const lp_problem& problem, lp_basis& basis);

// Makes the inactive row `row` - `size` active, with its slack basic, and leaves its slot in `row`.
// When the inverse is full, only sets IST and returns false.
bool addcon(const lp_problem& problem, lp_basis& basis, channel console);

// Sets `alpha` and XKP for the entering variable.
void newvec(const lp_problem& problem, lp_basis& basis);

// Takes the step that Xin, `row`, `theta` and `yac` describe, counts it, and chooses the next row
// in progress when the present one has become feasible.
void chbsis(const lp_problem& problem, lp_basis& basis, channel console);

// Drops the active rows whose slack is basic and feasible, but never the last one.
void reduce(const lp_problem& problem, lp_basis& basis);

// Brings x, dj, y and the slacks up to date after a step, and looks for the most violated inactive
// row unless a row is in progress.
void chslck(const lp_problem& problem, lp_basis& basis);

// The iteration whose steps are named on the console as they pass.
inline constexpr int traced_iteration = 48;

inline void trace(const lp_basis& basis, channel console, std::string_view text) {
  if (basis.itr == traced_iteration) console.print("\n ", text);
}

}  // namespace hobrantix
