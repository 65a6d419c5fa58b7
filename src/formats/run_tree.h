#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldo {

// A plain-data snapshot of a finished run: the tree in pre-order, the column frame in
// reference coordinates and the input sequences' names. The exports read only this, so they
// do not depend on how the tree is stored while it is being built.

// One change on the branch above a node: `from` (the parent's letter) becomes `to` at a
// column of the frame; '-' is a gap.
struct RunMarker {
    int column;
    char from;
    char to;
};

struct RunNode {
    int parent = -1;                // index into RunTree::nodes; -1 for the root
    int input = -1;                 // input index of the sequence, -1 for an inner node
    std::string id;                 // stable id "node<pre-order number>"
    int events = 0;                 // mutation events of the branch above the node
    std::vector<RunMarker> markers; // changes of that branch
    double support = -1;            // how much the data back the branch's split, 0 to 1; -1: not measured
};

enum class SampleRole { sample, reference, root };

// "sample", "reference" or "root", as the tables name the roles.
const char* role_name(SampleRole role);

struct RunSample {
    std::string name;    // unique label: the header's first word, made unique when repeated
    std::string header;  // the whole header line without '>'
    std::string source;  // the file it was read from ("" when unknown)
};

struct RunTree {
    std::vector<RunNode> nodes;        // pre-order from the root sequence's node
    std::vector<int> ref_pos;          // per column: reference letters up to and including it
    std::vector<int> ref_ins;          // per column: offset inside an insertion after ref_pos
    std::string root_row;              // the root node's row in the frame
    int reference = -1;                // input index of the reference
    int root = -1;                     // input index of the root
    std::vector<RunSample> samples;    // by input index
    std::vector<int> node_of_input;    // node index of each input index (-1 when absent)

    // Whether any branch carries a support value (an optimised tree's files show them).
    bool has_supports() const;

    int columns() const { return static_cast<int>(root_row.size()); }
    SampleRole role(int input) const {
        return input == reference ? SampleRole::reference : input == root ? SampleRole::root : SampleRole::sample;
    }
    // Children of every node, in order, as node indices.
    std::vector<std::vector<int>> children() const;
};

// Calls visit(node, row) for every node in pre-order with that node's aligned row. One row
// buffer is changed and restored along the way, so the cost is one pass over the markers.
void for_each_row(const RunTree& tree, const std::function<void(int node, std::string_view row)>& visit);

// The same walk, also telling what changed in the row since the previous call, in the order
// the changes were made: `from` is the letter the column held, `to` the one it holds now
// (a column may appear more than once). The first call gets the root's row and no changes.
// A visitor that keeps counts or sets over the row updates them from these instead of
// reading the whole row at every node.
void for_each_row_with_changes(const RunTree& tree,
                               const std::function<void(int node, std::string_view row, std::span<const RunMarker> changes)>& visit);

// The aligned row of one node.
std::string row_of(const RunTree& tree, int node);

// A support value as the files write it: two decimals ("0.97").
std::string support_text(double support);

// Labels made unique: a repeated label gets "_2", "_3", ... (skipping labels already taken);
// every renaming is reported with warn().
std::vector<std::string> unique_labels(const std::vector<std::string>& labels);

}  // namespace keldo
