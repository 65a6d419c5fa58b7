#include "optimize/frame_changes.h"

#include <functional>
#include <queue>
#include <string_view>

#include "optimize/fitch_join.h"

namespace keldo {

namespace parsimony {

namespace {

// The changes of one column at a time. In a column most leaves hold the root's letter L;
// when that letter is a state (A, C, G, T, or a gap the root holds), every node whose subtree
// holds only L has the Fitch set {L} and is given L, so only the nodes above the leaves that
// differ (and their children) can carry a change. Those are found from the leaves up, in
// post-order, and stop where a set is {L} again: near the leaves, but for a shared change. A
// column whose root letter is no single state (N, an ambiguity code, lower case, a gap
// outside the root's letters) is handled whole, node by node.
class ColumnChanges {
public:
    ColumnChanges(const AlignedTree& aligned, std::vector<std::vector<Change>>& changes);

    void add(int column);

private:
    bool root_letter_is_a_state(int column) const;
    void add_near_differences(int column);
    void add_whole(int column);
    StateSet set_of(int node, StateSet usual) const { return differs_[node] ? sets_[node] : usual; }
    void note(int node, int column, char from, char to) {
        if (from != to) changes_[node].push_back({column, from, to});
    }

    const ParsimonyTree& tree_;
    const RowDifferences& rows_;
    std::vector<std::vector<Change>>& changes_;
    const std::vector<int> order_;  // post-order
    std::vector<int> rank_;         // per node: its place in order_
    std::vector<int> node_of_;      // per sequence: its leaf
    int root_id_;
    // Scratch per node, set again for every column: a node whose set (or, for a leaf, letter)
    // differs from the root's, its set (the assigned state once the way down is done), its
    // letter and whether it waits in the queue.
    std::vector<char> differs_;
    std::vector<StateSet> sets_;
    std::vector<char> letters_;
    std::vector<char> queued_;
    std::vector<int> touched_;
    std::vector<int> inner_;  // inner nodes whose set differs, by increasing rank
    std::vector<RowDifferences::Letter> leaves_;  // leaves whose state or letter differs
    // Ranks of the nodes waiting to be joined, lowest first; empty between columns, it keeps
    // its memory from one column to the next.
    std::priority_queue<int, std::vector<int>, std::greater<int>> waiting_;
};

ColumnChanges::ColumnChanges(const AlignedTree& aligned, std::vector<std::vector<Change>>& changes)
    : tree_(aligned.tree),
      rows_(aligned.rows),
      changes_(changes),
      order_(aligned.tree.postorder()),
      rank_(static_cast<std::size_t>(aligned.tree.size()), -1),
      node_of_(static_cast<std::size_t>(aligned.rows.sequences()), -1),
      root_id_(aligned.tree.seq_id[0]),
      differs_(static_cast<std::size_t>(aligned.tree.size()), 0),
      sets_(static_cast<std::size_t>(aligned.tree.size()), missing),
      letters_(static_cast<std::size_t>(aligned.tree.size()), 0),
      queued_(static_cast<std::size_t>(aligned.tree.size()), 0) {
    for (std::size_t i = 0; i < order_.size(); ++i) rank_[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
    for (int node = 0; node < tree_.size(); ++node)
        if (tree_.seq_id[node] >= 0) node_of_[static_cast<std::size_t>(tree_.seq_id[node])] = node;
}

bool ColumnChanges::root_letter_is_a_state(int column) const {
    const char letter = rows_.root_row()[static_cast<std::size_t>(column)];
    if (std::string_view("ACGT").find(letter) != std::string_view::npos) return true;
    return letter == '-' && rows_.within(root_id_, column);
}

void ColumnChanges::add(int column) {
    // A column where every row holds the root's letter has no change.
    if (rows_.column(column).empty()) return;
    if (root_letter_is_a_state(column)) add_near_differences(column);
    else add_whole(column);
}

void ColumnChanges::add_near_differences(int column) {
    const char usual_letter = rows_.root_row()[static_cast<std::size_t>(column)];
    const StateSet usual = state_of(usual_letter);
    // Post-order from the differing leaves up: a node is taken once both its children are done.
    auto enqueue_parent = [&](int node) {
        const int up = tree_.parent[node];
        if (up <= 0 || queued_[up]) return;
        queued_[up] = 1;
        touched_.push_back(up);
        waiting_.push(rank_[up]);
    };
    // The leaves whose letter differs, and where the root holds a gap, the partial rows
    // outside their letters: a gap there is missing data, not the root's state.
    leaves_.assign(rows_.column(column).begin(), rows_.column(column).end());
    if (usual_letter == '-')
        for (const int id : rows_.partial_rows())
            if (!rows_.within(id, column)) leaves_.push_back({id, '-'});
    for (const RowDifferences::Letter& leaf : leaves_) {
        const int node = node_of_[static_cast<std::size_t>(leaf.sequence)];
        differs_[node] = 1;
        sets_[node] = rows_.frame_state(leaf.sequence, leaf.letter, column);
        letters_[node] = leaf.letter;
        touched_.push_back(node);
        enqueue_parent(node);
    }
    while (!waiting_.empty()) {
        const int node = order_[static_cast<std::size_t>(waiting_.top())];
        waiting_.pop();
        const StateSet set = join(set_of(tree_.left[node], usual), set_of(tree_.right[node], usual));
        if (set == usual) continue;
        differs_[node] = 1;
        sets_[node] = set;
        inner_.push_back(node);
        enqueue_parent(node);
    }
    // Parents before children; a node that does not differ holds the root's letter.
    auto letter_above = [&](int node) {
        const int up = tree_.parent[node];
        return up > 0 && differs_[up] ? letters_[up] : usual_letter;
    };
    for (auto it = inner_.rbegin(); it != inner_.rend(); ++it) {
        const int node = *it;
        const int up = tree_.parent[node];
        const StateSet above = up > 0 && differs_[up] ? sets_[up] : usual;
        const StateSet shared = sets_[node] & above;
        sets_[node] = lowest_state(shared != 0 ? shared : sets_[node]);
        letters_[node] = letter_of(sets_[node]);
        note(node, column, letter_above(node), letters_[node]);
        for (const int child : {tree_.left[node], tree_.right[node]})
            if (!differs_[child]) note(child, column, letters_[node], usual_letter);
    }
    for (const RowDifferences::Letter& leaf : leaves_) {
        const int node = node_of_[static_cast<std::size_t>(leaf.sequence)];
        note(node, column, letter_above(node), leaf.letter);
    }
    for (const int node : touched_) differs_[node] = queued_[node] = 0;
    touched_.clear();
    inner_.clear();
}

// Fitch over every node: the leaves' letters are the root's but where a row differs.
void ColumnChanges::add_whole(int column) {
    const char root_letter = rows_.root_row()[static_cast<std::size_t>(column)];
    for (const int node : order_) {
        if (!tree_.is_leaf(node)) continue;
        letters_[node] = root_letter;
        sets_[node] = rows_.frame_state(tree_.seq_id[node], root_letter, column);
    }
    for (const RowDifferences::Letter& leaf : rows_.column(column)) {
        const int node = node_of_[static_cast<std::size_t>(leaf.sequence)];
        letters_[node] = leaf.letter;
        sets_[node] = rows_.frame_state(leaf.sequence, leaf.letter, column);
    }
    sets_[0] = rows_.frame_state(root_id_, root_letter, column);
    letters_[0] = root_letter;
    for (const int node : order_)
        if (!tree_.is_leaf(node)) sets_[node] = join(sets_[tree_.left[node]], sets_[tree_.right[node]]);
    // In a column no sequence holds a state in, inner nodes take the root's letter.
    const bool no_state = (sets_[tree_.left[0]] & sets_[0]) == missing;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const int node = *it;
        const int up = tree_.parent[node];
        if (!tree_.is_leaf(node)) {
            if (no_state) {
                letters_[node] = root_letter;
            } else {
                const StateSet shared = sets_[node] & sets_[up];
                sets_[node] = lowest_state(shared != 0 ? shared : sets_[node]);
                letters_[node] = letter_of(sets_[node]);
            }
        }
        note(node, column, letters_[up], letters_[node]);
    }
}

}  // namespace

std::vector<std::vector<Change>> frame_changes(const AlignedTree& aligned) {
    const ParsimonyTree& tree = aligned.tree;
    std::vector<std::vector<Change>> changes(static_cast<std::size_t>(tree.size()));
    if (aligned.rows.sequences() == 0 || tree.left[0] < 0) return changes;
    ColumnChanges columns(aligned, changes);
    for (int column = 0; column < aligned.rows.width(); ++column) columns.add(column);
    return changes;
}

}  // namespace parsimony

}  // namespace keldo
