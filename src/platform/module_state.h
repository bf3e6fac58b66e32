#pragma once

#include <cstddef>
#include <new>

namespace durvomat {

// The one instance of a module's state. It is built on first use and never destroyed, so that no
// code runs when the library is loaded and no order of destruction matters when the host exits.
template <class State>
State& module_state() {
  alignas(State) static std::byte room[sizeof(State)];
  static State* const state = new (room) State;
  return *state;
}

}  // namespace durvomat
