#pragma once

// AffineRow<false> (affine_row.h) with the same values, computed eight columns at a time with
// AVX2 when the processor has it; elsewhere it is AffineRow<false> itself. The long-stretch
// aligner spends nearly all its time here when two sequences share no anchor.
void AffineRowFast(const int* up, const int* delUp, int* row, int* del, int insAtZero, char ai, const char* b, int m);

// True when AffineRowFast uses the vector path on this processor.
bool AffineRowFastIsVector();
