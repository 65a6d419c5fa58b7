#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keldo {

// Index of a haplogroup in a Phylotree, 0 being the root; a parent's index is below its
// children's.
using HaplogroupId = int;

// The reference phylogeny of haplogroups and what each one expects a sample to carry.
//
// A haplogroup's expected profile holds items: a mutation X (the sample should carry X), or an
// expected absence X! (a back mutation on the path: the sample should not carry X). Items are
// numbered: item = 2 * key + 1 for an absence, 2 * key for a mutation, key numbering the
// distinct mutation keys of the tree (see mutation_keys.h).
//
// Table text, one haplogroup per line (tab-separated; '#' lines are comments), parents first:
//   name  parent  changes from the parent
// The root has an empty parent and lists its whole profile. Change tokens:
//   X    gains X (and ends an expected absence X!)
//   X!   back mutation: loses X, from here on X is expected absent
//   -X   the item X (or X!) ends without a trace
// Weights text: "mutation  weight" per line, X! naming the weight of the absence item.
class Phylotree {
public:
    struct Change {
        int item;
        int sign;  // +1 the item joins the profile, -1 it leaves
    };

    // Throws KeldoError naming `source` and the line on any malformed line, an unknown or
    // repeated haplogroup name, or an item without a weight.
    static Phylotree parse(std::string_view table, std::string_view weights, std::string_view source);

    int size() const { return static_cast<int>(nodes_.size()); }
    const std::string& name(HaplogroupId id) const { return nodes_[id].name; }
    HaplogroupId parent(HaplogroupId id) const { return parents_[id]; }  // -1 at the root
    int depth(HaplogroupId id) const { return depths_[id]; }             // 0 at the root
    std::optional<HaplogroupId> find(std::string_view name) const;

    // The most specific haplogroup that holds both.
    HaplogroupId common_ancestor(HaplogroupId a, HaplogroupId b) const;
    // Whether `member` is `clade` or lies below it.
    bool contains(HaplogroupId clade, HaplogroupId member) const;

    // The expected profile: sorted item numbers, and the items as text ("263G", "16192T!").
    const std::vector<int>& expected_items(HaplogroupId id) const { return nodes_[id].expected; }
    std::vector<std::string> expected(HaplogroupId id) const;
    // The exact changes of the profile from the parent's (from nothing at the root).
    std::span<const Change> changes(HaplogroupId id) const {
        return std::span<const Change>(changes_).subspan(change_begin_[id], change_begin_[id + 1] - change_begin_[id]);
    }

    int key_count() const { return static_cast<int>(keys_.size()); }
    std::optional<int> key_index(std::string_view key) const;
    int key_position(int key) const { return key_positions_[key]; }
    // Weight in tenths (PhyloTree's weights have one decimal), 0 for an item of no haplogroup.
    int weight(int item) const { return item_weights_[item]; }
    std::string item_text(int item) const;

private:
    struct Node {
        std::string name;
        std::vector<int> expected;
    };

    int intern_key(const std::string& key);
    void add_node(std::string_view line, std::string_view context);
    void apply_changes(std::vector<int>& items, std::string_view tokens, std::string_view context);
    void read_weights(std::string_view weights, std::string_view source);

    std::vector<Node> nodes_;
    // Per haplogroup, in flat arrays: the classifier walks them once per sample.
    std::vector<HaplogroupId> parents_;
    std::vector<int> depths_;
    std::vector<Change> changes_;
    std::vector<std::size_t> change_begin_{0};  // changes of id: [change_begin_[id], change_begin_[id + 1])
    std::unordered_map<std::string, HaplogroupId> ids_;
    std::vector<std::string> keys_;
    std::vector<int> key_positions_;
    std::unordered_map<std::string, int> key_ids_;
    std::vector<int> item_weights_;
};

}  // namespace keldo
