#include "driver/keldo_tree.h"

#include "platform/threads.h"

using namespace keldo;

int main(int argc, char** argv) {
    keep_freed_memory();
    return keldo_tree_main(argc, argv);
}
