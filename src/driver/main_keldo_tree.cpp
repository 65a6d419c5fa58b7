#include "driver/keldo_tree.h"

using namespace keldo;

int main(int argc, char** argv) { return keldo_tree_main(argc, argv); }
