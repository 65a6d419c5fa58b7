#include "tree/familytree.h"

// Placeholder bodies until the export lands.
void familytree::SaveAlignedSeq(DNAdata*) {}
void familytree::print() {}
