#pragma once

#include <string_view>

#include "align/local_alignment.h"
#include "align/sparse_dp.h"

namespace keldo {

// How much of a sequence the seed anchors cover: a mitogenome shares long exact words with
// any other human one, while a random sequence, a reverse complement or another species'
// mtDNA shares almost none, and a genome rotated to another start anchors only on one side
// of its cut.

// Letters of the second sequence that lie in the best chain of anchors (from `best` along
// `prev`); letters of anchors that overlap are counted once.
int anchored_letters(const LocalFragmentChain& chained);

// Letters of a sequence that can lie in an anchor: A, C, G and T (an N or another code
// matches no letter of a different sequence).
int anchorable_letters(std::string_view sequence);

// What a poorly anchored sequence most likely is.
enum class SequenceOrigin { anchored, reverse_complement, rotated, unrelated };

// Under this share of its anchorable letters in anchors, a sequence is not aligned as a
// related genome: human mitogenomes, even partial or divergent ones, lie above 0.9.
inline constexpr double min_anchored_share = 0.5;
// Shorter sequences are not judged: a few anchors more or less swing their share.
inline constexpr int min_judged_letters = 100;
// A rotation of a related genome anchors on the larger side of its cut only; put back
// whole it gains the other side, at least this share unless the cut lies near the end.
inline constexpr double min_rotation_gain = 0.2;

// Seed finder and chainer for one-off coverage checks against a fixed sequence.
class AnchorCoverage {
public:
    // Letters of b covered by the best anchor chain against a.
    int Measure(std::string_view a, std::string_view b);

    // Compares the coverage of `sequence` against `reference` with that of its reverse
    // complement and of the sequence doubled (which holds every rotation whole). `anchored`:
    // the sequence itself anchors well against the reference.
    SequenceOrigin LikelyOrigin(std::string_view sequence, std::string_view reference);

private:
    LocalAlignment local;
    SparseDynamicProgramming sparse;
};

std::string reverse_complement(std::string_view sequence);

}  // namespace keldo
