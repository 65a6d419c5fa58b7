#pragma once

#include <functional>
#include <vector>

#include "optimize/fitch.h"
#include "optimize/parsimony_tree.h"

namespace keldo {

namespace parsimony {

inline constexpr int unbounded_radius = 1 << 30;

struct SearchResult {
    long moves = 0;
    int rounds = 0;
    bool out_of_time = false;
};

// Improves `tree` by subtree pruning and regrafting. `matrix` holds the leaves' states as the
// search counts them (gaps missing, as leaf_matrix makes it from RowDifferences: no set
// holds the gap state); on return it holds a most parsimonious assignment of the final tree.
//
// Each round prunes every subtree in node order, finds the branch where regrafting it costs
// least and moves it there when that lowers the number of changes. Moves are scored against
// the current assignment of inner states, from the branches' lists of changed columns: the
// cost of regrafting on a branch is the number of columns where the subtree's state differs
// from both ends, and a walk over the tree updates that count from branch to branch. After
// every round the states are inferred anew (Fitch), which can only lower the count. The
// search stops after a round without a move or once `seconds` have passed. The result
// depends only on the input (and on the time limit when it is reached).
// `after_move`, when given, sees the score (changes over the matrix's columns, each counted
// with its weight) after every move. `weights` gives what one change costs in each column of
// the matrix; columns past its end (all of them when it is empty) cost 1.
// `radius` bounds how many branches away from its place a subtree is tried.
SearchResult spr_search(ParsimonyTree& tree, StateMatrix& matrix, double seconds,
                        const std::function<void(long score)>& after_move = {}, std::vector<int> weights = {},
                        int radius = unbounded_radius);

}  // namespace parsimony

}  // namespace keldo
