#include "treeio/tree_writer.h"

#include <vector>

#include "platform/files.h"
#include "tree/familytree.h"

namespace keldo {

namespace {

void write_label_and_markers(FILE* file, const phylonode* node) {
    std::fprintf(file, "%d:%d", node->id, node->nmut);
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        if (m->from == '-') {
            std::fprintf(file, "<%d%c>%c/%c", m->site, 'i', m->from, m->to);
        } else if (m->to == '-') {
            std::fprintf(file, "<%d%c>%c/%c", m->site, 'd', m->from, m->to);
        } else {
            std::fprintf(file, "<%d>%c/%c", m->site, m->from, m->to);
        }
    }
}

}  // namespace

// Writes "(left,right)label<markers>" for the subtree of node, the left subtree first. The
// walk keeps its own stack so that a deep tree cannot exhaust the call stack.
void save_tree_from_node(FILE* file, const phylonode* node) {
    struct Frame {
        const phylonode* node;
        int stage;  // 0: not started, 1: left child written, 2: right child written
    };
    if (node == nullptr) return;
    std::vector<Frame> frames;
    frames.push_back({node, 0});
    while (!frames.empty()) {
        size_t top_index = frames.size() - 1;
        const phylonode* n = frames[top_index].node;
        bool has_child = n->lchild != nullptr || n->rchild != nullptr;
        if (frames[top_index].stage == 0) {
            frames[top_index].stage = 1;
            if (has_child) std::fputc('(', file);
            if (n->lchild != nullptr) {
                frames.push_back({n->lchild, 0});
                continue;
            }
        }
        if (frames[top_index].stage == 1) {
            frames[top_index].stage = 2;
            if (n->rchild != nullptr) {
                std::fputc(',', file);
                frames.push_back({n->rchild, 0});
                continue;
            }
        }
        if (has_child) std::fputc(')', file);
        write_label_and_markers(file, n);
        frames.pop_back();
    }
}

// Header, topology, the runs of consecutive site ids over the columns, the combined root
// and the root's sequence.
void save_tree(const familytree& tree, const char* path) {
    OutputFile out(path);
    save_tree(tree, out);
    out.finish();
}

void save_tree(const familytree& tree, OutputFile& out) {
    FILE* file = out.get();
    const int ncol = tree.ncol;
    const ColumnFrame& frame = tree.frame;
    int gaps = 0;
    for (int c = 0; c < ncol; ++c)
        if (frame.root_seq[c] == '-') ++gaps;
    std::fprintf(file, "%d %d %d\n", 2 * tree.nseq - 2, ncol, gaps);

    save_tree_from_node(file, tree.top.lchild);
    std::fputs(";\n", file);

    if (ncol > 0) {
        int start = frame.loci_id[0];
        int length = 1;
        for (int c = 1; c < ncol; ++c) {
            if (frame.loci_id[c] == start + length) {
                ++length;
            } else {
                std::fprintf(file, "%d %d\n", start, length);
                start = frame.loci_id[c];
                length = 1;
            }
        }
        std::fprintf(file, "%d %d\n", start, length);
    }
    std::fputs("-1 0\n", file);

    // The frame texts are written by length, so an unset terminator cannot be overrun.
    std::fwrite(frame.comb_root.get(), 1, ncol, file);
    std::fputs("\n>\n", file);
    std::fwrite(frame.root_seq.get(), 1, ncol, file);
    std::fputc('\n', file);
}

}  // namespace keldo
