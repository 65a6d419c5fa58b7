#pragma once

#include "align/scoring.h"

namespace keldo {

// One row of the affine-gap recurrence over b[0..m), computed from the row above.
// up/delUp: best and DEL scores of the row above; row[0] and del[0] must already hold this
// row's column 0. Fills row[1..m] and del[1..m] and, when StoreIns, ins[1..m]; insAtZero
// is the INS score of column 0. del may be the same array as delUp.
//
// The work is split in two passes. DEL columns and the diagonal depend only on the row
// above, so the first pass has no chain from cell to cell. INS runs along the row; opening
// one from the left cell's diagonal-or-deletion value gives the same scores as opening from
// its full best score (when that best ends with an INS, continuing costs less than
// reopening), and shifted by j * gapc the INS score becomes a running maximum.
template <bool StoreIns>
inline void AffineRow(const int* up, const int* delUp, int* row, int* del, int* ins, int insAtZero, char ai,
                      const char* b, int m) {
    for (int j = 1; j <= m; ++j) {
        const int extend = delUp[j] + scoring::gapc;
        const int open = up[j] + scoring::gaps;
        const int d = extend > open ? extend : open;
        const int diagonal = up[j - 1] + scoring::pair_score(ai, b[j - 1]);
        del[j] = d;
        row[j] = diagonal > d ? diagonal : d;
    }
    int shiftedRun = insAtZero;  // INS score at column j, minus j * gapc
    int left = row[0];
    for (int j = 1; j <= m; ++j) {
        const int open = left + scoring::gaps - j * scoring::gapc;
        shiftedRun = shiftedRun > open ? shiftedRun : open;
        const int insertion = shiftedRun + j * scoring::gapc;
        if constexpr (StoreIns) ins[j] = insertion;
        left = row[j];
        row[j] = left > insertion ? left : insertion;
    }
}

}  // namespace keldo
