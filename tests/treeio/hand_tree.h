#pragma once

// Helpers that build a familytree by hand, so that output can be checked without aligning.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tree/familytree.h"

struct MarkerDef {
    int site;
    char from;
    char to;
};

// Sets a frame whose root sequence (and combined root) is `root`; column c gets site id
// loci[c], or c when `loci` is empty.
inline void set_frame(familytree& tree, const std::string& root, std::vector<int> loci = {}) {
    tree.reserve_columns(root.size());
    tree.ncol = static_cast<int>(root.size());
    std::memcpy(tree.root_seq.get(), root.c_str(), root.size() + 1);
    std::memcpy(tree.comb_root.get(), root.c_str(), root.size() + 1);
    for (int c = 0; c < tree.ncol; ++c) {
        tree.loci_id[c] = loci.empty() ? c : loci[c];
        tree.pos_id[tree.loci_id[c]] = c;
    }
}

// Makes a node with the given markers (in list order) under `parent` on `side`; a null
// parent makes it the root. Sequence nodes are registered in seq_nodes.
inline phylonode* add_node(familytree& tree, int id, phylonode* parent, int side,
                           std::initializer_list<MarkerDef> markers = {}, int nmut = 0) {
    phylonode* node = tree.new_node(id);
    node->nmut = nmut;
    if (parent == nullptr) {
        tree.top.lchild = node;
    } else {
        familytree::join_tree(node, parent, side);
    }
    marker* tail = node->markers;
    for (const MarkerDef& m : markers) {
        tail->next = tree.new_marker(m.site, m.from, m.to, nullptr);
        tail = tail->next;
    }
    if (id >= 0) tree.set_node_of(id, node);
    return node;
}

inline std::string sequence_of(familytree& tree, const phylonode* node) {
    tree.get_sequence(node, tree.node_seq.get());
    return tree.node_seq.get();
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory under the system's temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("keldo_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const char* name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
