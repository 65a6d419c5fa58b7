#pragma once

#include <memory>

#include "align/fragment_chain.h"
#include "align/global_alignment.h"
#include "align/local_alignment.h"
#include "align/sparse_dp.h"

// Aligns a whole new sequence against the whole combined root: seed fragments, the best
// chain of them as anchors, and global alignments between the anchors.
class LaganAlignment {
public:
    std::unique_ptr<GlobalAlignment> global;
    std::unique_ptr<LocalAlignment> local;
    std::unique_ptr<SparseDynamicProgramming> sparse;

    LaganAlignment();
    ~LaganAlignment();
    LaganAlignment(const LaganAlignment&) = delete;
    LaganAlignment& operator=(const LaganAlignment&) = delete;

    // Leaves the complete edit script of a[0..n) against b[0..m) in `chain`.
    void LaganAlign(const char* a, const char* b, int n, int m, FragmentChain* chain);
};
