#include <cstring>
#include <string>
#include <vector>

#include "treeio/dendrogram.h"

#include "platform/files.h"
#include "tree/familytree.h"
#include "tree/mutation_events.h"

namespace keldo {

namespace {

// A sequence node's id written over the right end of " ---" (id 7 gives " --7"); an id of
// more than four digits is written as its digits alone.
void write_label(FILE* file, int id) {
    char label[16] = " ---";
    if (id >= 0) {
        char digits[16];
        int n = std::snprintf(digits, sizeof digits, "%d", id);
        if (n >= 4) {
            std::memcpy(label, digits, n + 1);
        } else {
            std::memcpy(label + 4 - n, digits, n);
        }
    }
    std::fputs(label, file);
}

// The indentation for a depth: four characters per level, "|   " where the level's flag is
// set. Built in a reused buffer so that deep drawings cost one write per line.
void make_indent(std::string& indent, const std::vector<char>& bars, int depth) {
    indent.resize(4 * static_cast<size_t>(depth));
    for (int k = 0; k < depth; ++k) std::memcpy(&indent[4 * static_cast<size_t>(k)], bars[k] ? "|   " : "    ", 4);
}

}  // namespace

void print_one_marker(const familytree& tree, FILE* file, int site) {
    int column = tree.frame.pos_id[site];
    std::fprintf(file, "%d", tree.frame.crs_pos[column]);
    if (tree.frame.crs_ins[column] != 0) std::fprintf(file, ".%d", tree.frame.crs_ins[column]);
}

// Substitutions are listed one by one; runs of insertions or deletions in consecutive
// columns are written as one item "first-last length bp insertion, ".
void print_one_node(const familytree& tree, FILE* file, const phylonode* node) {
    MutationEvents walk(node, tree.frame.pos_id.get());
    for (MutationEvent event; walk.next(event);) {
        print_one_marker(tree, file, event.first->site);
        if (event.kind == MutationEvent::substitution) {
            std::fprintf(file, " %c%c, ", event.first->from, event.first->to);
            continue;
        }
        std::fputc('-', file);
        print_one_marker(tree, file, event.last->site);
        std::fprintf(file, " %d", event.length);
        std::fputs(event.kind == MutationEvent::insertion ? " bp insertion, " : " bp deletion, ", file);
    }
}

// Children are drawn before their parent, the left subtree first; an inner node without
// mutations is not drawn and its children take its place. Flag k of `bars` says whether
// indentation column k shows a bar. The walk keeps its own stack so that a deep tree cannot
// exhaust the call stack; `bars` grows with the depth.
void print_tree_from_node(const familytree& tree, FILE* file, const phylonode* node, int depth) {
    std::vector<char> bars(static_cast<size_t>(depth) + 1, 0);
    struct Frame {
        const phylonode* node;
        int depth;
        int stage;  // 0: not started, 1: left child done, 2: right child done
    };
    if (node == nullptr) return;
    std::vector<Frame> frames;
    std::string indent;
    frames.push_back({node, depth, 0});
    while (!frames.empty()) {
        size_t top_index = frames.size() - 1;
        const phylonode* n = frames[top_index].node;
        int d = frames[top_index].depth;
        bool collapsed = n->id == -1 && n->nmut == 0;
        int child_depth = collapsed ? d : d + 1;
        if (static_cast<size_t>(child_depth) + 1 > bars.size()) bars.resize(child_depth + 1, 0);
        switch (frames[top_index].stage) {
            case 0:
                frames[top_index].stage = 1;
                if (!collapsed) bars[child_depth] = 0;
                if (n->lchild != nullptr) {
                    frames.push_back({n->lchild, child_depth, 0});
                    continue;
                }
                [[fallthrough]];
            case 1:
                if (n->lchild != nullptr) bars[child_depth] = 1;
                frames[top_index].stage = 2;
                if (n->rchild != nullptr) {
                    frames.push_back({n->rchild, child_depth, 0});
                    continue;
                }
                [[fallthrough]];
            default:
                if (n->rchild != nullptr) bars[child_depth] = 1;
                break;
        }
        frames.pop_back();
        if (collapsed) continue;
        make_indent(indent, bars, d);
        std::fwrite(indent.data(), 1, indent.size(), file);
        write_label(file, n->id);
        if (n->nmut != 0) {
            std::fprintf(file, " (%d mutations): ", n->nmut);
            print_one_node(tree, file, n);
        }
        std::fputc('\n', file);
        std::fwrite(indent.data(), 1, indent.size(), file);
        std::fputs("|\n", file);
    }
}

void print_tree_to_file(const familytree& tree, const char* path) {
    OutputFile out(path);
    print_tree_to_file(tree, out);
    out.finish();
}

void print_tree_to_file(const familytree& tree, OutputFile& out) { print_tree_from_node(tree, out.get(), tree.top.lchild, 0); }

}  // namespace keldo
