#pragma once

namespace keldo {

// AffineRow<false> (affine_row.h) with the same values, computed eight columns at a time with
// AVX2 when the processor has it; elsewhere it is AffineRow<false> itself. The long-stretch
// aligner spends nearly all its time here when two sequences share no anchor, and the
// stretches between anchors in the storing variant below.
void AffineRowFast(const int* up, const int* delUp, int* row, int* del, int insAtZero, char ai, const char* b, int m);

// AffineRow<true>: the same, and the INS score of every column in ins[1..m].
void AffineRowFastStoringIns(const int* up, const int* delUp, int* row, int* del, int* ins, int insAtZero, char ai,
                             const char* b, int m);

// True when AffineRowFast uses the vector path on this processor.
bool AffineRowFastIsVector();

// One row of the full-matrix piece of the long-stretch aligner, with traceback bits, the same
// as its scalar loop: updates best[1..m] and del[1..m] in place from the row above (best[0]
// and del[0] already hold this row's column 0, `diagonalAtZero` the old best[0]) and writes
// cell[1..m]. The traceback bits are 0, 1, 2 for a diagonal, DEL or INS source, plus 4 when
// the DEL run goes on and 8 when the INS run goes on. Only call it when
// AffineRowFastIsVector().
void TracedRowVector(int* best, int* del, unsigned char* cell, int diagonalAtZero, char ai, const char* b, int m);

}  // namespace keldo
