#include "align/sparse_dp.h"

// Placeholder bodies until the chaining step lands.
void SparseDynamicProgramming::sparse_DP(LocalFragmentChain* chain) { chain->best = nullptr; }
void SparseDynamicProgramming::find_vis(int) {}
void SparseDynamicProgramming::find_vis_subtree(AVLnode<Twoints>*, int) {}
void SparseDynamicProgramming::scan_X_tree() {}
void SparseDynamicProgramming::scan_X_subtree(AVLnode<Twoints>*) {}
