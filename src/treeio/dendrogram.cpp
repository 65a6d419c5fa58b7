#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tree/familytree.h"
#include "platform/files.h"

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

void familytree::print_one_marker(FILE* file, int site) const {
    int column = pos_id[site];
    std::fprintf(file, "%d", crs_pos[column]);
    if (crs_ins[column] != 0) std::fprintf(file, ".%d", crs_ins[column]);
}

// Substitutions are listed one by one; runs of insertions or deletions in consecutive
// columns are written as one item "first-last length bp insertion, ".
void familytree::print_one_node(FILE* file, const phylonode* node) const {
    int insertion_run = 0;
    int deletion_run = 0;
    const marker* previous = nullptr;
    auto close_run = [&]() {
        if (insertion_run != 0) {
            std::fputc('-', file);
            print_one_marker(file, previous->site);
            std::fprintf(file, " %d", insertion_run);
            std::fputs(" bp insertion, ", file);
            insertion_run = 0;
        } else if (deletion_run != 0) {
            std::fputc('-', file);
            print_one_marker(file, previous->site);
            std::fprintf(file, " %d", deletion_run);
            std::fputs(" bp deletion, ", file);
            deletion_run = 0;
        }
    };
    for (const marker* m = node->markers->next; m != nullptr; m = m->next) {
        bool insertion = m->from == '-';
        bool deletion = !insertion && m->to == '-';
        bool adjacent = previous != nullptr && pos_id[m->site] == pos_id[previous->site] + 1;
        if (insertion_run != 0) {
            if (!(insertion && adjacent)) close_run();
        } else if (deletion_run != 0) {
            if (!(deletion && adjacent)) close_run();
        }
        if (insertion) {
            if (insertion_run++ == 0) print_one_marker(file, m->site);
        } else if (deletion) {
            if (deletion_run++ == 0) print_one_marker(file, m->site);
        } else {
            print_one_marker(file, m->site);
            std::fprintf(file, " %c%c, ", m->from, m->to);
        }
        previous = m;
    }
    close_run();
}

// Children are drawn before their parent, the left subtree first; an inner node without
// mutations is not drawn and its children take its place. Flag k of `bars` says whether
// indentation column k shows a bar. The walk keeps its own stack so that a deep tree cannot
// exhaust the call stack; `bars` grows with the depth.
void familytree::print_tree_from_node(FILE* file, const phylonode* node, int depth) {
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
            print_one_node(file, n);
        }
        std::fputc('\n', file);
        std::fwrite(indent.data(), 1, indent.size(), file);
        std::fputs("|\n", file);
    }
}

void familytree::print_tree_to_file(const char* path) {
    OutputFile out(path);
    if (bars.empty()) bars.resize(1);
    bars[0] = 0;
    count_all_nodes();
    print_tree_from_node(out.get(), top.lchild, 0);
    out.finish();
}
