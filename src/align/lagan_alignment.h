#pragma once

#include <memory>

#include "align/fragment_chain.h"
#include "align/global_alignment.h"
#include "align/local_alignment.h"
#include "align/sparse_dp.h"

namespace keldo {

// Aligns a whole new sequence against the whole combined root: seed fragments, the best
// chain of them as anchors, and global alignments between the anchors.
class LaganAlignment {
public:
    std::unique_ptr<GlobalAlignment> global;
    std::unique_ptr<LocalAlignment> local;
    std::unique_ptr<SparseDynamicProgramming> sparse;

    // Letters of b in the anchors of the last LaganAlign: few of them mean that b is no
    // relative of a (see anchor_coverage.h).
    int anchoredLetters = 0;

    LaganAlignment();
    ~LaganAlignment();
    LaganAlignment(const LaganAlignment&) = delete;
    LaganAlignment& operator=(const LaganAlignment&) = delete;

    // Leaves the complete edit script of a[0..n) against b[0..m) in `chain`.
    void LaganAlign(const char* a, const char* b, int n, int m, FragmentChain* chain);

    // The second half of LaganAlign: walks the anchors of a chained fragment list (from
    // `best` along `prev`) right to left and puts the runs of the whole alignment of
    // a[0..n) with b[0..m) in front of `chain`.
    void AlignAnchors(const char* a, const char* b, int n, int m, const LocalFragmentChain* anchors,
                      FragmentChain* chain);
};

}  // namespace keldo
