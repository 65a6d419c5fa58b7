#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "align/lagan_alignment.h"
#include "tree/phylonode.h"

class DNAdata;
class PlacementIndex;

// The mutation tree with its common column frame. Every sequence is written into the frame
// (one column per alignment column, each column with a stable site id); the root holds a
// whole sequence in `root_seq`, every other node only the markers of the branch above it.
class familytree {
public:
    static constexpr int max_columns = 65529;
    static constexpr int buffer_size = max_columns + 1;  // frame texts keep a terminating zero
    static constexpr int max_sequences = 2000;

    // Frame buffers, allocated once at full size; the spare ones are exchanged by pointer.
    char* comb_root;
    char* root_seq;
    char* new_seq;
    int* loci_id;     // site id of each column
    int* pos_id;      // column of each site id
    int* crs_pos;     // reference position of each column
    int* crs_ins;     // offset inside an insertion after that reference position
    int ncol = 0;
    int nseq = 0;
    phylonode top;                  // its lchild is the root
    phylonode** seq_nodes;          // node of each sequence index, non-owning
    std::unique_ptr<LaganAlignment> aligner;
    char* spare_comb_root;
    char* spare_root_seq;
    char* node_seq;
    char* parent_seq;
    int* spare_loci_id;
    int* site_weight;
    std::vector<char> bars;         // per-depth drawing flags of the dendrogram
    // The placement search's index of the tree, made on first use; dropped by every change
    // of the tree or of the site weights other than a placement, which keeps it up to date.
    std::unique_ptr<PlacementIndex> placement_index;

    familytree();
    ~familytree();
    familytree(const familytree&) = delete;
    familytree& operator=(const familytree&) = delete;

    // Tree model
    void free_familytree();
    void free_familytree_from_node(phylonode* node);
    static void join_tree(phylonode* child, phylonode* parent, int side);
    void get_sequence(const phylonode* node, char* out) const;
    void Is_human_mtdna();
    int GetNumSeq() const { return nseq; }

    // Progressive alignment onto the combined root
    void InitializeCombRoot(const char* seq);
    void InputNewSequence(const char* seq);
    void reconstruct_seq(const char* seq, const FragmentChain* chain);
    static void AddBlank(char* buffer, int start, int length);
    static void AddBlankNum(int* array, int start, int first, int length);
    static void numcpy(int* target, const int* source, int target_index, int source_index, int length);

    // Placement and insertion
    phylonode* calculate_abvalue_from_node(phylonode* node);
    void add_tree(const char* seq, int index);

    // Reference coordinates and rooting
    void SetCRS(int index);
    int* GetCRSInfo() { return crs_pos; }
    void SetRoot(int index);
    void SetRootTopologyOnly(int index);

    // Mutation counting
    int count_one_node(const phylonode* node) const;
    void count_nodes(phylonode* node);
    void count_all_nodes();

    // Dendrogram
    void print_one_marker(FILE* file, int site) const;
    void print_one_node(FILE* file, const phylonode* node) const;
    void print_tree_from_node(FILE* file, const phylonode* node, int depth);
    void print_tree_to_file(const char* path);

    // Tree file
    void save_tree_from_node(FILE* file, const phylonode* node) const;
    void save_tree(const char* path) const;
    void load_tree(const char* path);
    void load_topology(FILE* file, char* buffer);

    // Export
    void SaveAlignedSeq(DNAdata* store);
    void print();
};
