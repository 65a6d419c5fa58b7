#include "haplogroups/phylotree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "haplogroups/mutation_keys.h"
#include "haplogroups/profile.h"
#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

namespace {

// Calls `visit(line, line_number)` for every line that is neither empty nor a comment.
template <typename Visit>
void for_each_data_line(std::string_view text, Visit visit) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty() && !line.starts_with('#')) visit(line, number);
    }
}

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

std::string line_context(std::string_view source, int number) {
    return std::string(source) + " line " + std::to_string(number);
}

// The items of a profile as a sorted set.
void insert_item(std::vector<int>& items, int item) {
    auto at = std::lower_bound(items.begin(), items.end(), item);
    if (at == items.end() || *at != item) items.insert(at, item);
}

void erase_item(std::vector<int>& items, int item) {
    auto at = std::lower_bound(items.begin(), items.end(), item);
    if (at != items.end() && *at == item) items.erase(at);
}

// What turns the sorted item set `before` into `after`: items that join, then items that leave.
std::vector<Phylotree::Change> changes_between(const std::vector<int>& before, const std::vector<int>& after) {
    std::vector<int> joined, left;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(joined));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(left));
    std::vector<Phylotree::Change> changes;
    for (int item : joined) changes.push_back({item, +1});
    for (int item : left) changes.push_back({item, -1});
    return changes;
}

int mutation_item(int key) { return 2 * key; }
int absence_item(int key) { return 2 * key + 1; }

}  // namespace

Phylotree Phylotree::parse(std::string_view table, std::string_view weights, std::string_view source) {
    Phylotree tree;
    for_each_data_line(table, [&](std::string_view line, int number) {
        tree.add_node(line, line_context(source, number));
    });
    if (tree.nodes_.empty()) throw KeldoError(std::string(source) + ": the haplogroup table is empty");
    tree.read_weights(weights, std::string(source) + " weights");
    return tree;
}

int Phylotree::intern_key(const std::string& key) {
    auto [at, inserted] = key_ids_.emplace(key, static_cast<int>(keys_.size()));
    if (inserted) {
        keys_.push_back(key);
        key_positions_.push_back(keldo::key_position(key));
    }
    return at->second;
}

void Phylotree::apply_changes(std::vector<int>& items, std::string_view tokens, std::string_view context) {
    for (const std::string& token : split_tokens(tokens)) {
        std::string_view text = token;
        const bool ends = text.starts_with('-');
        if (ends) text.remove_prefix(1);
        const bool back = text.ends_with('!');
        if (back) text.remove_suffix(1);
        for (const std::string& key : mutation_keys(text, context)) {
            if (is_ignored_hotspot(key)) continue;
            const int index = intern_key(key);
            if (ends) {
                erase_item(items, back ? absence_item(index) : mutation_item(index));
            } else {
                erase_item(items, back ? mutation_item(index) : absence_item(index));
                insert_item(items, back ? absence_item(index) : mutation_item(index));
            }
        }
    }
}

void Phylotree::add_node(std::string_view line, std::string_view context) {
    const std::vector<std::string_view> fields = split_tabs(line);
    if (fields.size() != 3 || fields[0].empty())
        throw KeldoError(std::string(context) + ": expected three tab-separated fields: haplogroup, parent, changes");
    Node node{std::string(fields[0]), {}};
    if (ids_.contains(node.name)) throw KeldoError(std::string(context) + ": haplogroup " + quoted(node.name) + " appears twice");
    if (nodes_.empty() != fields[1].empty())
        throw KeldoError(std::string(context) + ": only the first haplogroup, the root, has no parent");
    HaplogroupId parent = -1;
    if (!nodes_.empty()) {
        std::optional<HaplogroupId> listed = find(fields[1]);
        if (!listed) throw KeldoError(std::string(context) + ": parent " + quoted(fields[1]) + " is not listed before");
        parent = *listed;
        node.expected = nodes_[parent].expected;
    }
    apply_changes(node.expected, fields[2], context);
    const std::vector<Change> changes = changes_between(parent < 0 ? std::vector<int>{} : nodes_[parent].expected, node.expected);
    changes_.insert(changes_.end(), changes.begin(), changes.end());
    change_begin_.push_back(changes_.size());
    parents_.push_back(parent);
    depths_.push_back(parent < 0 ? 0 : depths_[parent] + 1);
    ids_.emplace(node.name, static_cast<HaplogroupId>(nodes_.size()));
    nodes_.push_back(std::move(node));
}

void Phylotree::read_weights(std::string_view weights, std::string_view source) {
    item_weights_.assign(2 * keys_.size(), -1);
    for_each_data_line(weights, [&](std::string_view line, int number) {
        const std::vector<std::string_view> fields = split_tabs(line);
        const std::string context = line_context(source, number);
        const std::string_view weight_text = fields.size() == 2 ? fields[1] : std::string_view();
        double weight = -1;
        const auto [end, error] = std::from_chars(weight_text.data(), weight_text.data() + weight_text.size(), weight);
        if (fields.size() != 2 || error != std::errc() || end != weight_text.data() + weight_text.size() || !(weight >= 0 && weight <= 1000))
            throw KeldoError(context + ": expected a mutation, a tab and a weight from 0 to 1000");
        std::string_view label = fields[0];
        const bool back = label.ends_with('!');
        if (back) label.remove_suffix(1);
        for (const std::string& key : mutation_keys(label, context)) {
            auto known = key_ids_.find(key);
            if (known == key_ids_.end()) continue;  // a weight for a mutation no haplogroup expects
            const int item = back ? absence_item(known->second) : mutation_item(known->second);
            item_weights_[item] = static_cast<int>(std::lround(weight * 10));
        }
    });
    for (const Node& node : nodes_)
        for (int item : node.expected)
            if (item_weights_[item] < 0)
                throw KeldoError(std::string(source) + ": no weight for " + quoted(item_text(item)) +
                                 ", which haplogroup " + quoted(node.name) + " expects");
    for (int& weight : item_weights_) weight = std::max(weight, 0);
}

std::optional<HaplogroupId> Phylotree::find(std::string_view name) const {
    auto at = ids_.find(std::string(name));
    if (at == ids_.end()) return std::nullopt;
    return at->second;
}

HaplogroupId Phylotree::common_ancestor(HaplogroupId a, HaplogroupId b) const {
    while (depth(a) > depth(b)) a = parent(a);
    while (depth(b) > depth(a)) b = parent(b);
    while (a != b) {
        a = parent(a);
        b = parent(b);
    }
    return a;
}

bool Phylotree::contains(HaplogroupId clade, HaplogroupId member) const {
    while (depth(member) > depth(clade)) member = parent(member);
    return member == clade;
}

std::vector<std::string> Phylotree::expected(HaplogroupId id) const {
    std::vector<std::string> items;
    for (int item : nodes_[id].expected) items.push_back(item_text(item));
    return items;
}

std::optional<int> Phylotree::key_index(std::string_view key) const {
    auto at = key_ids_.find(std::string(key));
    if (at == key_ids_.end()) return std::nullopt;
    return at->second;
}

std::string Phylotree::item_text(int item) const { return keys_[item / 2] + (item % 2 ? "!" : ""); }

}  // namespace keldo
