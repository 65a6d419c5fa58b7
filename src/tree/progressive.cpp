#include "tree/familytree.h"

// Placeholder bodies until the progressive merge lands.
void familytree::InitializeCombRoot(const char*) {}
void familytree::InputNewSequence(const char*) {}
void familytree::reconstruct_seq(const char*, const FragmentChain*) {}
void familytree::AddBlank(char*, int, int) {}
void familytree::AddBlankNum(int*, int, int, int) {}
void familytree::numcpy(int*, const int*, int, int, int) {}
