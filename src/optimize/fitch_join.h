#pragma once

#include "optimize/state_code.h"

namespace keldo {

namespace parsimony {

inline bool disjoint(StateSet a, StateSet b) { return (a & b) == 0; }

// The Fitch set of two sets joined at one node.
inline StateSet join(StateSet a, StateSet b) {
    const StateSet both = a & b;
    return both != 0 ? both : static_cast<StateSet>(a | b);
}

}  // namespace parsimony

}  // namespace keldo
