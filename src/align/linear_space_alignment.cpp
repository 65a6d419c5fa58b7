#include "align/linear_space_alignment.h"

#include <algorithm>

#include "align/affine_row.h"
#include "align/affine_row_fast.h"
#include "align/scoring.h"

namespace keldo {

using namespace scoring;

namespace {

// Far below any reachable score, yet safe to add a few gap scores to.
constexpr int unreachable = -(1 << 29);
// What a gap run saves when it goes on instead of being opened anew.
constexpr int reopenCost = gapc - gaps;

// Traceback bits of one cell.
constexpr unsigned char fromDiagonal = 0, fromDel = 1, fromIns = 2, sourceMask = 3;
constexpr unsigned char delGoesOn = 4, insGoesOn = 8;

}  // namespace

LinearSpaceAlignment::LinearSpaceAlignment() : vectorRows(AffineRowFastIsVector()) { Reserve(initialLength, defaultCutover); }

void LinearSpaceAlignment::Reserve(int columns, long traceCells) {
    if (columns + 1 > rowCapacity) {
        rowCapacity = 0;  // stays 0 if an allocation below fails
        for (auto* row : {&forwardBest, &forwardDel, &backwardBest, &backwardDel, &spareRow})
            *row = std::make_unique_for_overwrite<int[]>(columns + 1);
        reversedB = std::make_unique_for_overwrite<char[]>(columns + 1);
        rowCapacity = columns + 1;
    }
    if (traceCells > traceCapacity) {
        traceCapacity = 0;
        trace = std::make_unique_for_overwrite<unsigned char[]>(traceCells);
        traceCapacity = traceCells;
    }
}

int LinearSpaceAlignment::Align(const char* a, const char* b, int n, int m, FragmentChain* chain, long cutover) {
    n = std::max(n, 0);
    m = std::max(m, 0);
    cut = std::max(cutover, 4L);
    // A piece of one row is always solved whole: 2 x (m + 1) cells.
    Reserve(m, std::max(cut, 2L * (m + 1)));
    seqA = a;
    seqB = b;
    target = chain;
    oldHead = chain->head;
    return Solve(0, n, 0, m, false, false);
}

void LinearSpaceAlignment::Emit(int type, int length) {
    FragmentNode* head = target->head;
    if (head != oldHead && head->type == type)
        head->length += length;
    else
        target->insert(type, length);
}

// Aligns a[i0..i1) with b[j0..j1). `afterDel`: the column just before the piece is a DEL,
// so a DEL run at its start goes on at `gapc`. `beforeDel`: likewise for the column just
// after it. Runs are emitted from the last column to the first.
int LinearSpaceAlignment::Solve(int i0, int i1, int j0, int j1, bool afterDel, bool beforeDel) {
    const int rows = i1 - i0;
    const int columns = j1 - j0;
    if (rows <= 1 || columns == 0 || static_cast<long>(rows + 1) * (columns + 1) <= cut)
        return SolveSmall(i0, i1, j0, j1, afterDel, beforeDel);

    const int mid = i0 + rows / 2;  // i0 < mid < i1
    LastRow(seqA + i0, mid - i0, 1, seqB + j0, columns, afterDel, forwardBest, forwardDel.get());
    for (int k = 0; k < columns; ++k) reversedB[k] = seqB[j1 - 1 - k];
    LastRow(seqA + i1 - 1, i1 - mid, -1, reversedB.get(), columns, beforeDel, backwardBest, backwardDel.get());

    // The path crosses row `mid` at some column: either it meets the row there (the two
    // halves simply join), or a deletion run passes through it (one run, opened once).
    int bestValue = forwardBest[0] + backwardBest[columns];
    int bestColumn = 0;
    bool throughDel = false;
    for (int j = 0; j <= columns; ++j) {
        const int joined = forwardBest[j] + backwardBest[columns - j];
        const int crossing = forwardDel[j] + backwardDel[columns - j] + reopenCost;
        if (joined > bestValue) {
            bestValue = joined;
            bestColumn = j;
            throughDel = false;
        }
        if (crossing > bestValue) {
            bestValue = crossing;
            bestColumn = j;
            throughDel = true;
        }
    }

    const int split = j0 + bestColumn;
    if (throughDel) {
        // a[mid - 1] and a[mid] are deleted; each half may continue that run at its edge.
        Solve(mid + 1, i1, split, j1, true, beforeDel);
        Emit(DEL, 2);
        Solve(i0, mid - 1, j0, split, afterDel, true);
    } else {
        Solve(mid, i1, split, j1, false, beforeDel);
        Solve(i0, mid, j0, split, afterDel, false);
    }
    return bestValue;
}

// Scores of the last row of a[0..rows) against b[0..columns), the letters of a read with
// step aStep (-1 walks backwards). best[j]: best score of an alignment with b[0..j); del[j]:
// best score of one ending with a DEL column. `best` and `spare` may be exchanged.
void LinearSpaceAlignment::LastRow(const char* a, int rows, int aStep, const char* b, int columns, bool afterDel,
                                   std::unique_ptr<int[]>& best, int* del) {
    best[0] = 0;
    del[0] = afterDel ? 0 : unreachable;
    for (int j = 1; j <= columns; ++j) {
        best[j] = gaps + (j - 1) * gapc;
        del[j] = unreachable;
    }
    for (int i = 1; i <= rows; ++i) {
        int* row = spareRow.get();
        del[0] = std::max(del[0] + gapc, best[0] + gaps);
        row[0] = del[0];
        const char ai = a[static_cast<long>(i - 1) * aStep];
        if (vectorRows)
            AffineRowFast(best.get(), del, row, del, unreachable, ai, b, columns);
        else
            AffineRow<false>(best.get(), del, row, del, nullptr, unreachable, ai, b, columns);
        best.swap(spareRow);
    }
}

int LinearSpaceAlignment::SolveSmall(int i0, int i1, int j0, int j1, bool afterDel, bool beforeDel) {
    const int rows = i1 - i0;
    const int columns = j1 - j0;
    if (rows == 0 || columns == 0) {
        if (rows > 0) Emit(DEL, rows);
        if (columns > 0) Emit(INS, columns);
        const int length = rows + columns;
        int value = length == 0 ? 0 : gaps + (length - 1) * gapc;
        if (rows > 0) value += reopenCost * ((afterDel ? 1 : 0) + (beforeDel ? 1 : 0));
        return value;
    }
    const char* a = seqA + i0;
    const char* b = seqB + j0;
    const long width = columns + 1;
    int* best = forwardBest.get();
    int* del = forwardDel.get();

    best[0] = 0;
    del[0] = afterDel ? 0 : unreachable;
    for (int j = 1; j <= columns; ++j) {
        best[j] = gaps + (j - 1) * gapc;
        del[j] = unreachable;
        trace[j] = fromIns | (j > 1 ? insGoesOn : 0);
    }
    for (int i = 1; i <= rows; ++i) {
        unsigned char* cell = trace.get() + i * width;
        const char ai = a[i - 1];
        int diagonal = best[0];
        const bool delOn = del[0] + gapc >= best[0] + gaps;
        del[0] = delOn ? del[0] + gapc : best[0] + gaps;
        best[0] = del[0];
        cell[0] = fromDel | (delOn ? delGoesOn : 0);
        if (vectorRows) {
            TracedRowVector(best, del, cell, diagonal, ai, b, columns);
            continue;
        }
        int ins = unreachable;
        for (int j = 1; j <= columns; ++j) {
            const bool dOn = del[j] + gapc >= best[j] + gaps;
            const int d = dOn ? del[j] + gapc : best[j] + gaps;
            const bool iOn = ins + gapc >= best[j - 1] + gaps;
            ins = iOn ? ins + gapc : best[j - 1] + gaps;
            const int diag = diagonal + pair_score(ai, b[j - 1]);
            unsigned char source = fromDiagonal;
            int h = diag;
            if (d > h) { h = d; source = fromDel; }
            if (ins > h) { h = ins; source = fromIns; }
            diagonal = best[j];
            best[j] = h;
            del[j] = d;
            cell[j] = static_cast<unsigned char>(source | (dOn ? delGoesOn : 0) | (iOn ? insGoesOn : 0));
        }
    }

    // A deletion at the end saves the opening when the run goes on after the piece.
    int value = best[columns];
    enum { anyState, inDel, inIns } state = anyState;
    if (beforeDel && del[columns] + reopenCost >= value) {
        value = del[columns] + reopenCost;
        state = inDel;
    }

    int i = rows;
    int j = columns;
    while (i > 0 || j > 0) {
        const unsigned char bits = trace[i * width + j];
        if (state == anyState) {
            const unsigned char source = bits & sourceMask;
            if (source == fromDel) {
                state = inDel;
            } else if (source == fromIns) {
                state = inIns;
            } else {
                Emit(a[i - 1] == b[j - 1] ? BLK : POI, 1);
                --i;
                --j;
            }
        } else if (state == inDel) {
            Emit(DEL, 1);
            if (!(bits & delGoesOn)) state = anyState;
            --i;
        } else {
            Emit(INS, 1);
            if (!(bits & insGoesOn)) state = anyState;
            --j;
        }
    }
    return value;
}

}  // namespace keldo
