#pragma once

#include "console/console.h"

namespace glyphsmith {

// A dialog disarms the traps of F1-F4 while it is open, so that no dialog
// opens over another (a press pending from before is forgotten), and arms
// them again as it closes. Both go F1 to F4 in turn.
inline void DisarmFunctionKeys(console::Console& console) {
  for (int n = 1; n <= 4; ++n)
    console.DisableKeyTrap(n);
}

inline void ArmFunctionKeys(console::Console& console) {
  for (int n = 1; n <= 4; ++n)
    console.EnableKeyTrap(n);
}

}  // namespace glyphsmith
