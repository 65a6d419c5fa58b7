#include "align/lagan_alignment.h"

LaganAlignment::LaganAlignment()
    : global(std::make_unique<GlobalAlignment>()),
      local(std::make_unique<LocalAlignment>()),
      sparse(std::make_unique<SparseDynamicProgramming>()) {}

LaganAlignment::~LaganAlignment() = default;

void LaganAlignment::LaganAlign(const char*, const char*, int n, int m, FragmentChain* chain) {
    // Placeholder until the anchored aligner lands: one gap run per side.
    if (m > 0) chain->insert(INS, m);
    if (n > 0) chain->insert(DEL, n);
}
