#include "align/lagan_alignment.h"

#include "align/anchor_coverage.h"
#include "align/scoring.h"

LaganAlignment::LaganAlignment()
    : global(std::make_unique<GlobalAlignment>()),
      local(std::make_unique<LocalAlignment>()),
      sparse(std::make_unique<SparseDynamicProgramming>()) {}

LaganAlignment::~LaganAlignment() = default;

void LaganAlignment::LaganAlign(const char* a, const char* b, int n, int m, FragmentChain* chain) {
    LocalFragmentChain fragments;
    local->LocalAlign(a, b, n, m, &fragments);
    local->Reset();  // keeps the word index: the next search reuses it while the root is unchanged
    sparse->sparse_DP(&fragments);
    anchoredLetters = anchored_letters(fragments);
    AlignAnchors(a, b, n, m, &fragments, chain);
}

void LaganAlignment::AlignAnchors(const char* a, const char* b, int n, int m,
                                  const LocalFragmentChain* anchors, FragmentChain* chain) {
    // a[ra..n) and b[rb..m) are scripted already.
    int ra = n;
    int rb = m;
    for (const LocalFragmentNode* f = anchors->best; f != nullptr; f = f->prev) {
        const int startA = static_cast<int>(f->startA);
        const int startB = static_cast<int>(f->startB);
        const int length = static_cast<int>(f->length);
        const int eA = startA + length - 1;
        const int eB = startB + length - 1;
        const int gA = ra - eA - 1;  // negative: overlap with the anchor to the right
        const int gB = rb - eB - 1;
        if (gA > 0 && gB > 0) {
            // Align the anchor's last letters again together with the stretch after it, so
            // that a gap at the stretch's edge can slide into the anchor. The anchor keeps
            // at least one block column.
            const int t = length > seeds::threshold - 1 ? seeds::threshold - 1 : length - 1;
            global->GlobalAlign(a + eA + 1 - t, b + eB + 1 - t, gA + t, gB + t, chain);
            if (length - t > 0) chain->insert(BLK, length - t);
        } else if (gA > gB) {
            chain->insert(DEL, gA - gB);
            chain->insert(BLK, length + gB);
        } else if (gB > gA) {
            chain->insert(INS, gB - gA);
            chain->insert(BLK, length + gA);
        } else if (length + gA > 0) {
            // Both gaps empty; equal overlaps (one diagonal) shorten the block alike.
            chain->insert(BLK, length + gA);
        }
        ra = startA;
        rb = startB;
    }
    // The stretch before the first anchor, or both whole sequences.
    if (ra > 0 && rb > 0)
        global->GlobalAlign(a, b, ra, rb, chain);
    else if (ra > rb)
        chain->insert(DEL, ra);
    else if (rb > ra)
        chain->insert(INS, rb);
}
