#pragma once

#include <memory>

#include "align/fragment_chain.h"

namespace keldo {

// Optimal end-to-end alignment under the affine scoring (match, mismatch, gaps, gapc) in
// memory linear in the stretch lengths: the rows are split in the middle, the best crossing
// of the middle row is found from a forward and a backward pass, and the two halves are
// solved the same way until they are small enough for a full matrix of traceback bits.
// Work buffers are allocated at construction and only grown, never per call.
class LinearSpaceAlignment {
public:
    static constexpr long defaultCutover = 1L << 22;  // cells of the largest full-matrix piece
    static constexpr int initialLength = 65531;       // longest second stretch without growth

    // Rows computed with the processor's vector unit when it has one (the same values and
    // script as the plain loops, which tests compare them with by turning this off).
    bool vectorRows;

    LinearSpaceAlignment();
    LinearSpaceAlignment(const LinearSpaceAlignment&) = delete;
    LinearSpaceAlignment& operator=(const LinearSpaceAlignment&) = delete;

    // Puts the runs of an optimal alignment of a[0..n) with b[0..m) in front of `chain` and
    // returns its score. Neighbouring runs of one kind made by this call are merged; runs
    // that were in the chain before are left alone. `cutover` (at least 4) is the size in
    // cells up to which a piece is solved with a full matrix.
    int Align(const char* a, const char* b, int n, int m, FragmentChain* chain, long cutover = defaultCutover);

private:
    const char* seqA = nullptr;
    const char* seqB = nullptr;
    FragmentChain* target = nullptr;
    FragmentNode* oldHead = nullptr;  // first run that this call must not lengthen
    long cut = defaultCutover;

    std::unique_ptr<int[]> forwardBest;   // last row of the forward pass: best score, any last column
    std::unique_ptr<int[]> forwardDel;    // ... best score ending with a DEL column
    std::unique_ptr<int[]> backwardBest;
    std::unique_ptr<int[]> backwardDel;
    std::unique_ptr<int[]> spareRow;      // the row being computed while the previous one is read
    std::unique_ptr<char[]> reversedB;    // the piece of b being aligned, last letter first
    int rowCapacity = 0;
    std::unique_ptr<unsigned char[]> trace;  // traceback bits of a full-matrix piece
    long traceCapacity = 0;

    void Reserve(int columns, long traceCells);
    int Solve(int i0, int i1, int j0, int j1, bool afterDel, bool beforeDel);
    int SolveSmall(int i0, int i1, int j0, int j1, bool afterDel, bool beforeDel);
    void LastRow(const char* a, int rows, int aStep, const char* b, int columns, bool afterDel,
                 std::unique_ptr<int[]>& best, int* del);
    void Emit(int type, int length);
};

}  // namespace keldo
