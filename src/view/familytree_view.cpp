#include "view/familytree_view.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tree/familytree.h"

namespace {

// The branch's mutations as the dendrogram line lists them, one string per item.
std::vector<std::string> branch_mutations(const familytree& tree, const phylonode* node) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (stream == nullptr) throw std::bad_alloc();
    tree.print_one_node(stream, node);
    std::fclose(stream);
    std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    std::vector<std::string> items;
    const std::string all(text, size);
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(", ", start);
        if (end == std::string::npos) end = all.size();
        if (end > start) items.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return items;
}

ViewNode sample_leaf(int id, int parent) {
    ViewNode leaf;
    leaf.parent = parent;
    leaf.name = std::to_string(id);
    leaf.is_sample = true;
    return leaf;
}

}  // namespace

TreeView view_from_familytree(const familytree& tree) {
    TreeView view;
    const phylonode* root = tree.top.lchild;
    if (root == nullptr) return view;
    struct Item {
        const phylonode* node;
        int view_parent;
    };
    // Right child pushed first, so each left subtree is finished before its sibling: pre-order.
    std::vector<Item> stack{{root, -1}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const phylonode* node = item.node;
        const bool leaf = node->lchild == nullptr && node->rchild == nullptr;
        const bool merged = !leaf && node != root && node->id < 0 && node->nmut == 0;
        int self = item.view_parent;
        if (!merged) {
            ViewNode entry = leaf && node->id >= 0 ? sample_leaf(node->id, item.view_parent) : ViewNode{};
            entry.parent = item.view_parent;
            entry.length = node == root ? 0 : node->nmut;
            if (node != root) entry.mutations = branch_mutations(tree, node);
            self = static_cast<int>(view.nodes.size());
            view.nodes.push_back(std::move(entry));
            if (!leaf && node->id >= 0) view.nodes.push_back(sample_leaf(node->id, self));
        }
        if (node->rchild != nullptr) stack.push_back({node->rchild, self});
        if (node->lchild != nullptr) stack.push_back({node->lchild, self});
    }
    return view;
}
