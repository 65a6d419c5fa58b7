// Feeds arbitrary bytes to the tree file reader. Every input must either load into a
// consistent tree or be rejected with a KeldoError; anything else (a crash, an overrun, a
// leak, undefined behaviour) is a fault the sanitizers report.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/error.h"
#include "tree/familytree.h"
#include "treeio/tree_reader.h"

using namespace keldo;

namespace {

// A loaded tree must hold together: parent links match child links, and each sequence node
// is where seq_nodes points.
void check_tree(const familytree& tree) {
    const phylonode* root = tree.top.lchild;
    if (root == nullptr) std::abort();
    if (root->parent != nullptr) std::abort();
    int sequences = 0;
    // Walk without recursion: the reader accepts trees up to 2000 levels deep.
    const phylonode* node = root;
    const phylonode* came_from = nullptr;
    while (node != nullptr) {
        const phylonode* next;
        if (came_from == node->parent) {
            if (node->id >= 0) {
                if (tree.node_of(node->id) != node) std::abort();
                ++sequences;
            }
            next = node->lchild ? node->lchild : node->rchild ? node->rchild : node->parent;
        } else if (came_from == node->lchild) {
            next = node->rchild ? node->rchild : node->parent;
        } else {
            next = node->parent;
        }
        if (next != nullptr && next != node->parent && next->parent != node) std::abort();
        came_from = node;
        node = next;
    }
    if (sequences != tree.nseq) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One tree for all inputs: building one costs far more than a load, and every load
    // starts by releasing what the previous one left.
    static familytree* tree = new familytree();
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (file == nullptr) return 0;
    try {
        load_tree_from_stream(*tree, file, "fuzz input");
        check_tree(*tree);
    } catch (const KeldoError&) {
        if (tree->top.lchild != nullptr || tree->nseq != 0) std::abort();
    }
    std::fclose(file);
    return 0;
}
