#include "driver/keldo_tree.h"

int main(int argc, char** argv) { return keldo_tree_main(argc, argv); }
