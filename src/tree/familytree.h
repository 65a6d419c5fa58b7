#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "platform/limits.h"
#include "tree/column_frame.h"
#include "tree/node_pool.h"
#include "tree/phylonode.h"

namespace keldo {

class PlacementIndex;
class FragmentChain;
class LaganAlignment;
class AlignmentLookahead;

// The mutation tree with its common column frame. Every sequence is written into the frame
// (one column per alignment column, each column with a stable site id); the root holds a
// whole sequence in `frame.root_seq`, every other node only the markers of the branch above it.
class familytree {
public:
    static constexpr int max_columns = limits::max_sequence_length;
    static constexpr int max_sequences = limits::max_sequences;

    ColumnFrame frame;                  // the column arrays, grown by reserve_columns
    int ncol = 0;
    int nseq = 0;
    phylonode top;                      // its lchild is the root
    // Node of each sequence index (null for none), non-owning. Indices are dense in a run; a
    // tree file may number its sequences with gaps, so an index far beyond the ones recorded
    // is kept in `sparse_seq_nodes` and the dense table grows only with the data.
    std::vector<phylonode*> seq_nodes;
    std::map<int, phylonode*> sparse_seq_nodes;
    std::unique_ptr<LaganAlignment> aligner;  // made on the first alignment: loading a tree needs none
    // Letters of the sequence merged last that lie in the seed anchors of its alignment, or -1
    // when no sequence was aligned yet: few of them mean that it is no relative of the tree.
    int last_anchored_letters = -1;
    bool human_mtdna = false;           // control-region sites weigh nothing in the placement
    NodePool pool;                      // owns every node below `top` and every marker
    // The placement search's index of the tree, made on first use; dropped by every change
    // of the tree or of the site weights other than a placement, which keeps it up to date.
    std::unique_ptr<PlacementIndex> placement_index;

    familytree();
    ~familytree();
    familytree(const familytree&) = delete;
    familytree& operator=(const familytree&) = delete;

    // Tree model
    phylonode* new_node(int id) { return pool.node(id); }
    marker* new_marker(int site, char from, char to, marker* next) { return pool.make_marker(site, from, to, next); }
    // Hands the node's markers back to the pool; the node keeps an empty list.
    void release_markers(phylonode* node);
    // Releases every node and marker: the tree is empty, no sequence has a node.
    void free_familytree();
    static void join_tree(phylonode* child, phylonode* parent, int side);
    void get_sequence(const phylonode* node, char* out) const;
    // Grows every frame buffer, keeping its contents, to hold `columns` columns and a zero.
    // Throws KeldoError beyond max_columns.
    void reserve_columns(std::size_t columns);
    // The node of a sequence index, or null when the index has none (or is out of range).
    phylonode* node_of(int index) const;
    // Records the node of a sequence index, growing the table as needed.
    void set_node_of(int index, phylonode* node);
    // The placement weight of a site that has not been weighed otherwise.
    int default_site_weight(std::size_t site) const;
    void Is_human_mtdna();
    int GetNumSeq() const { return nseq; }

    // Progressive alignment onto the combined root
    void InitializeCombRoot(const char* seq);
    // Merges `seq` into the frame: from the lookahead's edit script when one is given (it must
    // be the lookahead's next sequence), else aligned here with `aligner`.
    void InputNewSequence(const char* seq, AlignmentLookahead* lookahead = nullptr);
    // The edit script of `seq` against the combined root `root` of `ncol` columns. Throws
    // KeldoError for a sequence longer than max_columns.
    static void AlignToCombRoot(LaganAlignment& aligner, const char* root, int ncol, const char* seq, FragmentChain* chain);
    void reconstruct_seq(const char* seq, const FragmentChain* chain);
    void write_new_row(const char* seq, const FragmentChain* chain);
    static void AddBlank(char* buffer, int start, int length);
    static void AddBlankNum(int* array, int start, int first, int length);
    static void numcpy(int* target, const int* source, int target_index, int source_index, int length);

    // Placement and insertion
    phylonode* calculate_abvalue_from_node(phylonode* node);
    // Adds sequence `index`; every sequence after the first is merged through InputNewSequence.
    void add_tree(const char* seq, int index, AlignmentLookahead* lookahead = nullptr);

    // Reference coordinates and rooting
    void SetCRS(int index);
    int* GetCRSInfo() { return frame.crs_pos.get(); }
    void SetRoot(int index);
    void SetRootTopologyOnly(int index);

    // Mutation counting
    int count_one_node(const phylonode* node) const;
    void count_nodes(phylonode* node);
    void count_all_nodes();
};

}  // namespace keldo
