#include "align/anchor_coverage.h"

#include <algorithm>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sixteen letters to a step where SSE2 is there (every x86-64): four byte compares, and the
// sums of the hits taken by psadbw. The compiler turns a plain loop into a branch per letter.
int anchorable_letters(std::string_view sequence) {
    const char* text = sequence.data();
    const std::size_t length = sequence.size();
    std::size_t i = 0;
    long count = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8('A'), c = _mm_set1_epi8('C'), g = _mm_set1_epi8('G'), t = _mm_set1_epi8('T');
    const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; i + 16 <= length; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, c)),
                                         _mm_or_si128(_mm_cmpeq_epi8(x, g), _mm_cmpeq_epi8(x, t)));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(hit, one), zero));
    }
    count = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
#endif
    for (; i < length; ++i) {
        const char x = text[i];
        count += static_cast<long>(x == 'A' || x == 'C' || x == 'G' || x == 'T');
    }
    return static_cast<int>(count);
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
