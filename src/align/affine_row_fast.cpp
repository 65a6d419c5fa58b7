#include "align/affine_row_fast.h"

#include "align/affine_row.h"
#include "align/scoring.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KELDO_AFFINE_ROW_AVX2 1
#endif

namespace keldo {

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

// The scores and lane constants of both row loops, for the row's letter of A.
struct RowConstants {
    __m256i gapOpen, gapGoOn, matchScore, mismatchScore, letter, lowest, last, blockShift, firstShift;

    __attribute__((target("avx2"))) explicit RowConstants(char ai)
        : gapOpen(_mm256_set1_epi32(gaps)),
          gapGoOn(_mm256_set1_epi32(gapc)),
          matchScore(_mm256_set1_epi32(match)),
          mismatchScore(_mm256_set1_epi32(mismatch)),
          letter(_mm256_set1_epi32(static_cast<unsigned char>(ai))),
          lowest(_mm256_set1_epi32(-(1 << 30))),
          last(_mm256_set1_epi32(7)),
          blockShift(_mm256_set1_epi32(8 * gapc)),
          firstShift(_mm256_mullo_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8), gapGoOn)) {}

    // The match or mismatch score of each of eight letters of B against the row's letter.
    __attribute__((target("avx2"))) __m256i pair_scores(const char* b) const {
        const __m256i letters = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
        return _mm256_blendv_epi8(mismatchScore, matchScore, _mm256_cmpeq_epi32(letters, letter));
    }

    // Each lane's maximum with every lane below it: a run opened anywhere to its left in the block.
    __attribute__((target("avx2"))) __m256i prefix_max(__m256i x) const {
        x = _mm256_max_epi32(x, lanes_up<1>(x, lowest));
        x = _mm256_max_epi32(x, lanes_up<2>(x, lowest));
        return _mm256_max_epi32(x, lanes_up<4>(x, lowest));
    }
};

// One pass does both steps of the scalar row: the diagonal and DEL scores of eight columns
// from the row above, then the INS run across them as a prefix maximum inside the vector
// (three shift-and-max steps) joined to the run carried in from the columns before.
template <bool StoreIns>
__attribute__((target("avx2"))) void affine_row_avx2(const int* up, const int* delUp, int* row, int* del, int* ins,
                                                      int insAtZero, char ai, const char* b, int m) {
    const RowConstants k(ai);
    __m256i shift = k.firstShift;  // j * gapc
    __m256i run = _mm256_set1_epi32(insAtZero);  // INS score minus j * gapc, lane 7 carried on
    __m256i leftBefore = _mm256_set1_epi32(row[0]);  // before-INS value of the column left of the block
    int j = 1;
    for (; j + 7 <= m; j += 8) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j));
        const __m256i uLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + j - 1));
        const __m256i dUp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(delUp + j));
        const __m256i d = _mm256_max_epi32(_mm256_add_epi32(dUp, k.gapGoOn), _mm256_add_epi32(u, k.gapOpen));
        const __m256i pair = k.pair_scores(b + j - 1);
        const __m256i before = _mm256_max_epi32(_mm256_add_epi32(uLeft, pair), d);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(del + j), d);

        // open_j = before_{j-1} + gaps - j * gapc
        const __m256i left = lanes_up<1>(before, _mm256_permutevar8x32_epi32(leftBefore, k.last));
        const __m256i open = k.prefix_max(_mm256_sub_epi32(_mm256_add_epi32(left, k.gapOpen), shift));
        run = _mm256_max_epi32(open, _mm256_permutevar8x32_epi32(run, k.last));
        const __m256i insertion = _mm256_add_epi32(run, shift);
        if constexpr (StoreIns) _mm256_storeu_si256(reinterpret_cast<__m256i*>(ins + j), insertion);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j), _mm256_max_epi32(before, insertion));
        leftBefore = before;
        shift = _mm256_add_epi32(shift, k.blockShift);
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
        if constexpr (StoreIns) ins[j] = insertion;
        row[j] = before > insertion ? before : insertion;
        left = before;
    }
}

// The traced row: the same steps, and the source and run bits of each cell from comparisons
// of whole vectors. Ties go as in the scalar loop: diagonal before DEL before INS, and a run
// goes on when going on scores at least as well as opening anew.
__attribute__((target("avx2"))) void traced_row_avx2(int* best, int* del, unsigned char* cell, int diagonalAtZero,
                                                      char ai, const char* b, int m) {
    const RowConstants k(ai);
    const __m256i fromDelBit = _mm256_set1_epi32(1), fromInsBit = _mm256_set1_epi32(2);
    const __m256i delGoesOnBit = _mm256_set1_epi32(4), insGoesOnBit = _mm256_set1_epi32(8);
    constexpr int unreachable = -(1 << 29);

    __m256i oldLeft = _mm256_set1_epi32(diagonalAtZero);  // old best of the column left of the block, lane 7
    __m256i preLeft = _mm256_set1_epi32(best[0]);         // before-INS value of that column, lane 7
    __m256i insLeft = _mm256_set1_epi32(unreachable);     // INS score of that column, lane 7
    __m256i run = _mm256_set1_epi32(unreachable);         // INS score minus j * gapc, lane 7
    __m256i shift = k.firstShift;                         // j * gapc
    int j = 1;
    for (; j + 7 <= m; j += 8) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(best + j));
        const __m256i uLeft = lanes_up<1>(u, _mm256_permutevar8x32_epi32(oldLeft, k.last));
        const __m256i dUp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(del + j));
        const __m256i extend = _mm256_add_epi32(dUp, k.gapGoOn), open = _mm256_add_epi32(u, k.gapOpen);
        const __m256i delOn = _mm256_xor_si256(_mm256_cmpgt_epi32(open, extend), _mm256_set1_epi32(-1));
        const __m256i d = _mm256_max_epi32(extend, open);
        const __m256i pair = k.pair_scores(b + j - 1);
        const __m256i diagonal = _mm256_add_epi32(uLeft, pair);
        const __m256i before = _mm256_max_epi32(diagonal, d);

        const __m256i left = lanes_up<1>(before, _mm256_permutevar8x32_epi32(preLeft, k.last));
        const __m256i opened = k.prefix_max(_mm256_sub_epi32(_mm256_add_epi32(left, k.gapOpen), shift));
        run = _mm256_max_epi32(opened, _mm256_permutevar8x32_epi32(run, k.last));
        const __m256i ins = _mm256_add_epi32(run, shift);
        const __m256i insBefore = lanes_up<1>(ins, _mm256_permutevar8x32_epi32(insLeft, k.last));
        // The INS run goes on when extending the left cell's INS scores at least as well as
        // opening from its best; its best is its INS score or its before-INS value.
        const __m256i insOn = _mm256_xor_si256(
            _mm256_cmpgt_epi32(_mm256_add_epi32(left, k.gapOpen), _mm256_add_epi32(insBefore, k.gapGoOn)),
            _mm256_set1_epi32(-1));

        const __m256i byIns = _mm256_cmpgt_epi32(ins, before);
        const __m256i byDel = _mm256_andnot_si256(byIns, _mm256_cmpgt_epi32(d, diagonal));
        __m256i bits = _mm256_or_si256(_mm256_and_si256(byIns, fromInsBit), _mm256_and_si256(byDel, fromDelBit));
        bits = _mm256_or_si256(bits, _mm256_and_si256(delOn, delGoesOnBit));
        bits = _mm256_or_si256(bits, _mm256_and_si256(insOn, insGoesOnBit));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cell + j), _mm_packus_epi16(words, words));

        _mm256_storeu_si256(reinterpret_cast<__m256i*>(del + j), d);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(best + j), _mm256_max_epi32(before, ins));
        oldLeft = u;
        preLeft = before;
        insLeft = ins;
        shift = _mm256_add_epi32(shift, k.blockShift);
    }
    // The last few columns one by one, as in the scalar loop.
    int diagonalScore = _mm256_extract_epi32(oldLeft, 7);
    int insScore = _mm256_extract_epi32(insLeft, 7);
    for (; j <= m; ++j) {
        const bool dOn = del[j] + gapc >= best[j] + gaps;
        const int d = dOn ? del[j] + gapc : best[j] + gaps;
        const bool iOn = insScore + gapc >= best[j - 1] + gaps;
        insScore = iOn ? insScore + gapc : best[j - 1] + gaps;
        const int diag = diagonalScore + pair_score(ai, b[j - 1]);
        unsigned char source = 0;
        int h = diag;
        if (d > h) { h = d; source = 1; }
        if (insScore > h) { h = insScore; source = 2; }
        diagonalScore = best[j];
        best[j] = h;
        del[j] = d;
        cell[j] = static_cast<unsigned char>(source | (dOn ? 4 : 0) | (iOn ? 8 : 0));
    }
}

bool has_avx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}

}  // namespace
#endif

bool AffineRowFastIsVector() {
#ifdef KELDO_AFFINE_ROW_AVX2
    return has_avx2();
#else
    return false;
#endif
}

namespace {

// The vector row where the processor has AVX2, the plain one elsewhere.
template <bool StoreIns>
void affine_row_either(const int* up, const int* delUp, int* row, int* del, int* ins, int insAtZero, char ai,
                       const char* b, int m) {
#ifdef KELDO_AFFINE_ROW_AVX2
    if (has_avx2()) {
        affine_row_avx2<StoreIns>(up, delUp, row, del, ins, insAtZero, ai, b, m);
        return;
    }
#endif
    AffineRow<StoreIns>(up, delUp, row, del, ins, insAtZero, ai, b, m);
}

}  // namespace

void AffineRowFast(const int* up, const int* delUp, int* row, int* del, int insAtZero, char ai, const char* b, int m) {
    affine_row_either<false>(up, delUp, row, del, nullptr, insAtZero, ai, b, m);
}

void AffineRowFastStoringIns(const int* up, const int* delUp, int* row, int* del, int* ins, int insAtZero, char ai,
                             const char* b, int m) {
    affine_row_either<true>(up, delUp, row, del, ins, insAtZero, ai, b, m);
}

void TracedRowVector(int* best, int* del, unsigned char* cell, int diagonalAtZero, char ai, const char* b, int m) {
#ifdef KELDO_AFFINE_ROW_AVX2
    traced_row_avx2(best, del, cell, diagonalAtZero, ai, b, m);
#else
    (void)best, (void)del, (void)cell, (void)diagonalAtZero, (void)ai, (void)b, (void)m;
#endif
}

}  // namespace keldo
