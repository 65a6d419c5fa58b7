#include "align/affine_row_fast.h"

#include "align/affine_row.h"
#include "align/scoring.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KELDO_AFFINE_ROW_AVX2 1
#endif

#ifdef KELDO_AFFINE_ROW_AVX2
namespace {

using namespace scoring;

// Lanes moved up by `Shift`; the lanes left free take `fill`.
template <int Shift>
__attribute__((target("avx2"))) inline __m256i lanes_up(__m256i x, __m256i fill) {
    const __m256i index = _mm256_setr_epi32(0, 1 - Shift > 0 ? 1 - Shift : 0, 2 - Shift > 0 ? 2 - Shift : 0,
                                            3 - Shift > 0 ? 3 - Shift : 0, 4 - Shift, 5 - Shift, 6 - Shift, 7 - Shift);
    const __m256i moved = _mm256_permutevar8x32_epi32(x, index);
    return _mm256_blend_epi32(moved, fill, (1 << Shift) - 1);
}

// One pass does both steps of the scalar row: the diagonal and DEL scores of eight columns
// from the row above, then the INS run across them as a prefix maximum inside the vector
// (three shift-and-max steps) joined to the run carried in from the columns before.
__attribute__((target("avx2"))) void affine_row_avx2(const int* up, const int* delUp, int* row, int* del,
                                                      int insAtZero, char ai, const char* b, int m) {
    const __m256i gapOpen = _mm256_set1_epi32(gaps);
    const __m256i gapGoOn = _mm256_set1_epi32(gapc);
    const __m256i matchScore = _mm256_set1_epi32(match);
    const __m256i mismatchScore = _mm256_set1_epi32(mismatch);
    const __m256i letter = _mm256_set1_epi32(static_cast<unsigned char>(ai));
    const __m256i lowest = _mm256_set1_epi32(-(1 << 30));
    const __m256i laneStep = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i last = _mm256_set1_epi32(7);

    __m256i run = _mm256_set1_epi32(insAtZero);  // INS score minus j * gapc, lane 7 carried on
    __m256i leftBefore = _mm256_set1_epi32(row[0]);  // before-INS value of the column left of the block
    int j = 1;
    for (; j + 7 <= m; j += 8) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j));
        const __m256i uLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j - 1));
        const __m256i dUp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(delUp + j));
        const __m256i d = _mm256_max_epi32(_mm256_add_epi32(dUp, gapGoOn), _mm256_add_epi32(u, gapOpen));
        const __m256i letters = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + j - 1)));
        const __m256i same = _mm256_cmpeq_epi32(letters, letter);
        const __m256i pair = _mm256_blendv_epi8(mismatchScore, matchScore, same);
        const __m256i before = _mm256_max_epi32(_mm256_add_epi32(uLeft, pair), d);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(del + j), d);

        // open_j = before_{j-1} + gaps - j * gapc
        const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(j), laneStep);
        const __m256i left = lanes_up<1>(before, _mm256_permutevar8x32_epi32(leftBefore, last));
        __m256i open = _mm256_sub_epi32(_mm256_add_epi32(left, gapOpen), _mm256_mullo_epi32(column, gapGoOn));
        open = _mm256_max_epi32(open, lanes_up<1>(open, lowest));
        open = _mm256_max_epi32(open, lanes_up<2>(open, lowest));
        open = _mm256_max_epi32(open, lanes_up<4>(open, lowest));
        run = _mm256_max_epi32(open, _mm256_permutevar8x32_epi32(run, last));
        const __m256i insertion = _mm256_add_epi32(run, _mm256_mullo_epi32(column, gapGoOn));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j), _mm256_max_epi32(before, insertion));
        leftBefore = before;
    }
    // The last few columns one by one, from the carried state.
    int shiftedRun = _mm256_extract_epi32(run, 7);
    int left = _mm256_extract_epi32(leftBefore, 7);
    for (; j <= m; ++j) {
        const int extend = delUp[j] + gapc;
        const int opened = up[j] + gaps;
        const int d = extend > opened ? extend : opened;
        const int diagonal = up[j - 1] + pair_score(ai, b[j - 1]);
        const int before = diagonal > d ? diagonal : d;
        del[j] = d;
        const int open = left + gaps - j * gapc;
        shiftedRun = shiftedRun > open ? shiftedRun : open;
        const int insertion = shiftedRun + j * gapc;
        row[j] = before > insertion ? before : insertion;
        left = before;
    }
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace
#endif

bool AffineRowFastIsVector() {
#ifdef KELDO_AFFINE_ROW_AVX2
    return hasAvx2;
#else
    return false;
#endif
}

void AffineRowFast(const int* up, const int* delUp, int* row, int* del, int insAtZero, char ai, const char* b, int m) {
#ifdef KELDO_AFFINE_ROW_AVX2
    if (hasAvx2) {
        affine_row_avx2(up, delUp, row, del, insAtZero, ai, b, m);
        return;
    }
#endif
    AffineRow<false>(up, delUp, row, del, nullptr, insAtZero, ai, b, m);
}
