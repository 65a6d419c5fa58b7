#include "align/global_alignment.h"

#include "align/affine_row_fast.h"
#include "align/scoring.h"
#include "align/which_max.h"

namespace keldo {

using namespace scoring;

GlobalAlignment::GlobalAlignment()
    : score(capacity + 1, capacity + 1),
      delscore(capacity + 1, capacity + 1),
      insscore(capacity + 1, capacity + 1),
      large(std::make_unique<LinearSpaceAlignment>()) {}

void GlobalAlignment::GlobalAlign(const char* a, const char* b, int n, int m, FragmentChain* chain) {
    if (n <= 0 || m <= 0) {
        if (n > 0) chain->insert(DEL, n);
        if (m > 0) chain->insert(INS, m);
        return;
    }
    if (n == m && DiagonalWins(a, b, n)) {
        ScriptDiagonal(a, b, n, chain);
        return;
    }
    if (n > capacity || m > capacity) {
        large->Align(a, b, n, m, chain);
        return;
    }
    Fill(a, b, n, m);
    Traceback(a, b, n, m, chain);
}

// Two stretches of equal length: over their first i letters, an alignment with a gap has a
// DEL and an INS column, so it scores at most (i - 1) matches plus two gap openings, while
// the gapless one loses (match - mismatch) per differing column. With few enough
// differences the gapless move beats both gap moves strictly in every cell of the diagonal,
// so the traceback follows the diagonal all the way: its script is written without filling
// the matrices.
bool GlobalAlignment::DiagonalWins(const char* a, const char* b, int n) {
    int differences = 0;
    for (int i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        if ((++differences) * (match - mismatch) >= match - 2 * gaps) return false;
    }
    return true;
}

// The runs the traceback makes on the diagonal, from the last column back to the first.
void GlobalAlignment::ScriptDiagonal(const char* a, const char* b, int n, FragmentChain* chain) {
    int previous = -1;
    for (int i = n - 1; i >= 0; --i) {
        const int kind = a[i] == b[i] ? BLK : POI;
        if (kind == previous)
            ++chain->head->length;
        else
            chain->insert(kind, 1);
        previous = kind;
    }
}

// Fills rows 0..n and columns 0..m of the three matrices. The edge cells of the gap
// matrices carry the end-gap scores, so a gap run along an edge can turn into a gap of the
// other kind at `gapc`. Rows are filled one after the other: every cell depends only on
// its upper, left and upper-left neighbours, so the values are those of any valid order.
// Row i reads its own column 0, set above.
void GlobalAlignment::Fill(const char* a, const char* b, int n, int m) {
    score[0][0] = 0;
    for (int i = 1; i <= n; ++i) score[i][0] = insscore[i][0] = gaps + (i - 1) * gapc;
    for (int j = 1; j <= m; ++j) score[0][j] = delscore[0][j] = gaps + (j - 1) * gapc;

    for (int i = 1; i <= n; ++i)
        AffineRowFastStoringIns(score[i - 1], delscore[i - 1], score[i], delscore[i], insscore[i], insscore[i][0], a[i - 1], b, m);
}

// Walks back from (n, m). A gap run only ends where the score matrix shows its opening
// step; until then it goes on even where another move scores better.
void GlobalAlignment::Traceback(const char* a, const char* b, int n, int m, FragmentChain* chain) const {
    int i = n;
    int j = m;
    int previous = -1;
    do {
        const bool same = a[i - 1] == b[j - 1];
        const int moves[3] = {score[i - 1][j - 1] + pair_score(a[i - 1], b[j - 1]), insscore[i][j], delscore[i][j]};
        const int move = which_max(3, moves);
        int kind = move == 0 ? (same ? BLK : POI) : move == 1 ? INS : DEL;

        if (kind == previous) {
            ++chain->head->length;
        } else if (previous == DEL && score[i + 1][j] - score[i][j] != gaps) {
            kind = DEL;
            ++chain->head->length;
        } else if (previous == INS && score[i][j + 1] - score[i][j] != gaps) {
            kind = INS;
            ++chain->head->length;
        } else {
            chain->insert(kind, 1);
        }

        if (kind != INS) --i;
        if (kind != DEL) --j;
        previous = kind;
    } while (i > 0 && j > 0);

    if (i > 0) chain->insert(DEL, i);
    if (j > 0) chain->insert(INS, j);
}

}  // namespace keldo
