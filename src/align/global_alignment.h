#pragma once

#include <memory>

#include "align/fragment_chain.h"
#include "align/linear_space_alignment.h"
#include "containers/matrix.h"

namespace keldo {

// End-to-end alignment of two stretches with affine gaps. Stretches of up to `capacity`
// letters on each side use three full matrices allocated once per object; longer stretches
// take a linear-memory path that finds an optimal alignment under the same scoring.
class GlobalAlignment {
public:
    static constexpr int capacity = 3000;

    Matrix<int> score;     // best score of a[0..i) against b[0..j)
    Matrix<int> delscore;  // best such score ending with a DEL column
    Matrix<int> insscore;  // best such score ending with an INS column

    GlobalAlignment();
    GlobalAlignment(const GlobalAlignment&) = delete;
    GlobalAlignment& operator=(const GlobalAlignment&) = delete;

    // Puts the runs aligning a[0..n) with b[0..m) in front of `chain`. An empty stretch on
    // one side gives a single gap run; two empty stretches add nothing.
    void GlobalAlign(const char* a, const char* b, int n, int m, FragmentChain* chain);

private:
    std::unique_ptr<LinearSpaceAlignment> large;  // stretches beyond `capacity`

    static bool DiagonalWins(const char* a, const char* b, int n);
    static void ScriptDiagonal(const char* a, const char* b, int n, FragmentChain* chain);
    void Fill(const char* a, const char* b, int n, int m);
    void Traceback(const char* a, const char* b, int n, int m, FragmentChain* chain) const;
};

}  // namespace keldo
