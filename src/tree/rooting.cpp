#include "tree/familytree.h"

// Placeholder bodies until re-rooting lands.
void familytree::SetCRS(int) {}
void familytree::SetRoot(int) {}
void familytree::SetRootTopologyOnly(int) {}
