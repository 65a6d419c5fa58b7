#include "align/lagan_alignment.h"

#include "align/anchor_coverage.h"
#include "align/fragment_chain.h"
#include "align/scoring.h"

namespace keldo {

LaganAlignment::LaganAlignment()
    : global(std::make_unique<GlobalAlignment>()),
      local(std::make_unique<LocalAlignment>()),
      sparse(std::make_unique<SparseDynamicProgramming>()) {}

LaganAlignment::~LaganAlignment() = default;

namespace {

bool holds_a_base(const char* b, int m) {
    for (int j = 0; j < m; ++j)
        if (b[j] == 'A' || b[j] == 'C' || b[j] == 'G' || b[j] == 'T') return true;
    return false;
}

// The script of b against a when b holds no base (only N and ambiguity codes): no seed
// anchors it and every placement of the length difference scores alike, so a full alignment
// of the two (quadratic: a quarter of a second for a genome of N) would only pick one of equal
// choices. This script is the one the end-to-end alignment picks for such stretches: the
// difference as one gap at the start, then the columns pairwise, runs of equal letters as
// blocks.
void script_without_bases(const char* a, const char* b, int n, int m, FragmentChain* chain) {
    const int paired = n < m ? n : m;
    for (int k = paired - 1; k >= 0;) {
        const int start = k;
        const char* x = a + (n - paired);
        const char* y = b + (m - paired);
        const bool same = x[k] == y[k];
        while (k >= 0 && (x[k] == y[k]) == same) --k;
        chain->insert(same ? BLK : POI, start - k);
    }
    if (n > m) chain->insert(DEL, n - m);
    if (m > n) chain->insert(INS, m - n);
}

}  // namespace

void LaganAlignment::LaganAlign(const char* a, const char* b, int n, int m, FragmentChain* chain) {
    if (!holds_a_base(b, m)) {
        anchoredLetters = 0;
        script_without_bases(a, b, n, m, chain);
        return;
    }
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

}  // namespace keldo
