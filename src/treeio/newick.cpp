#include "treeio/newick.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tree/familytree.h"

namespace {

int children_of(const phylonode* node, const phylonode* out[2]) {
    int n = 0;
    if (node->lchild != nullptr) out[n++] = node->lchild;
    if (node->rchild != nullptr) out[n++] = node->rchild;
    return n;
}

void write_newick(FILE* file, const phylonode* root) {
    struct Frame {
        const phylonode* node;
        int next_child;   // -1 until the node's text has begun
    };
    std::vector<Frame> stack{{root, -1}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const phylonode* node = frame.node;
        const phylonode* children[2];
        const int count = children_of(node, children);
        if (frame.next_child == -1) {
            if (count == 0) {
                if (node->id >= 0) std::fprintf(file, "%d", node->id);
                if (node != root) std::fprintf(file, ":%d", node->nmut);
                stack.pop_back();
                continue;
            }
            std::fputc('(', file);
            frame.next_child = 0;
        }
        if (frame.next_child < count) {
            if (frame.next_child > 0) std::fputc(',', file);
            const phylonode* child = children[frame.next_child++];
            stack.push_back({child, -1});   // `frame` is not used after this
            continue;
        }
        // The sequence of an inner position hangs below it at distance 0.
        if (node->id >= 0) std::fprintf(file, ",%d:0", node->id);
        std::fputc(')', file);
        if (node != root) std::fprintf(file, ":%d", node->nmut);
        stack.pop_back();
    }
    std::fputs(";\n", file);
}

}  // namespace

void save_newick(const familytree& tree, const char* path) {
    OutputFile out(path);
    if (tree.top.lchild != nullptr) write_newick(out.get(), tree.top.lchild);
    else std::fputs(";\n", out.get());
    out.finish();
}
