#include "align/global_alignment.h"

#include "align/matrix.h"

GlobalAlignment::GlobalAlignment()
    : score(dmatrix<int>(capacity + 1, capacity + 1)),
      delscore(dmatrix<int>(capacity + 1, capacity + 1)),
      insscore(dmatrix<int>(capacity + 1, capacity + 1)) {}

GlobalAlignment::~GlobalAlignment() {
    free_dmatrix(score);
    free_dmatrix(delscore);
    free_dmatrix(insscore);
}

void GlobalAlignment::GlobalAlign(const char*, const char*, int, int, FragmentChain*) {
    // Placeholder until the aligner lands.
}
