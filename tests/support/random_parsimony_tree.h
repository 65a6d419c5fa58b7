#pragma once

// Random tree shapes for the tests of the optimiser: one generator, so that a seed names
// one tree everywhere.

#include <cstddef>
#include <random>
#include <vector>

#include "optimize/parsimony_tree.h"

namespace keldo {

// A random binary tree over sequences 1..n-1 below the root leaf of sequence 0: two parts
// drawn at random are joined until one is left.
inline parsimony::ParsimonyTree random_parsimony_tree(int n, std::mt19937& random) {
    parsimony::ParsimonyTree tree;
    tree.add_leaf(0);
    std::vector<int> parts;
    for (int id = 1; id < n; ++id) parts.push_back(tree.add_leaf(id));
    while (parts.size() > 1) {
        std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
        std::size_t a = pick(random);
        int first = parts[a];
        parts.erase(parts.begin() + static_cast<long>(a));
        std::size_t b = std::uniform_int_distribution<std::size_t>(0, parts.size() - 1)(random);
        parts[b] = tree.add_inner(first, parts[b]);
    }
    tree.left[0] = parts[0];
    tree.parent[parts[0]] = 0;
    return tree;
}

}  // namespace keldo
