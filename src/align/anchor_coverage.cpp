#include "align/anchor_coverage.h"

#include <algorithm>
#include <string>

namespace keldo {

int anchored_letters(const LocalFragmentChain& chained) {
    long covered = 0;
    unsigned int right = ~0u;  // start in B of the anchor to the right: letters from there are counted
    for (const LocalFragmentNode* f = chained.best; f != nullptr; f = f->prev) {
        const unsigned int end = std::min(f->startB + f->length, right);
        if (end > f->startB) covered += end - f->startB;
        right = std::min(right, f->startB);
    }
    return static_cast<int>(covered);
}

// Counted with bitwise ors of the four tests, not a branch per letter: the loop then runs
// over whole vector registers.
int anchorable_letters(std::string_view sequence) {
    int count = 0;
    for (const char c : sequence) count += static_cast<int>((c == 'A') | (c == 'C') | (c == 'G') | (c == 'T'));
    return count;
}

std::string reverse_complement(std::string_view sequence) {
    std::string out(sequence.rbegin(), sequence.rend());
    for (char& c : out) {
        switch (c) {
        case 'A': c = 'T'; break;
        case 'T': c = 'A'; break;
        case 'C': c = 'G'; break;
        case 'G': c = 'C'; break;
        default: break;  // N and the other codes: their complement matters not for seeding
        }
    }
    return out;
}

int AnchorCoverage::Measure(std::string_view a, std::string_view b) {
    LocalFragmentChain fragments;
    local.LocalAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &fragments);
    if (fragments.head == nullptr) return 0;
    sparse.sparse_DP(&fragments);
    return anchored_letters(fragments);
}

SequenceOrigin AnchorCoverage::LikelyOrigin(std::string_view sequence, std::string_view reference) {
    const double letters = anchorable_letters(sequence);
    if (letters == 0) return SequenceOrigin::unrelated;
    auto share = [&](std::string_view text) { return Measure(reference, text) / letters; };
    const double direct = share(sequence);
    const double reversed = share(reverse_complement(sequence));
    if (reversed >= min_anchored_share && reversed > direct) return SequenceOrigin::reverse_complement;
    // The sequence twice over holds every rotation of it whole: a genome cut at another start
    // anchors along the whole reference again. Another species' genome whose start differs
    // only a little gains little and is not called rotated.
    const std::string doubled = std::string(sequence) + std::string(sequence);
    const double rotated = share(doubled);
    if (rotated >= min_anchored_share && rotated >= direct + min_rotation_gain) return SequenceOrigin::rotated;
    if (direct >= min_anchored_share) return SequenceOrigin::anchored;
    return SequenceOrigin::unrelated;
}

}  // namespace keldo
