#pragma once

#include <memory>
#include <string>

#include "driver/pipeline.h"
#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "formats/run_tree_from_familytree.h"
#include "formats/sample_names.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "treeio/tree_reader.h"
#include "view/run_view.h"

namespace keldo {

// The bundled example run: its pinned tree file with the sample names of its input, as keldo
// itself would snapshot it after the run.
inline RunTree example_run_tree() {
    const std::string examples = std::string(KELDO_SOURCE_DIR) + "/examples/";
    auto input = std::make_unique<DNAdata>();
    read_input(*input, {"f", examples + "global-genbank-45.fasta", examples + "rCRS.fasta", examples + "RSRS.fasta"});
    auto tree = std::make_unique<familytree>();
    load_tree(*tree, (std::string(KELDO_SOURCE_DIR) + "/tests/golden/KELDO_tree.txt").c_str());
    tree->SetCRS(tree->nseq - 2);
    return snapshot_run(*tree, samples_from_store(*input), tree->nseq - 2, tree->nseq - 1);
}

// Its picture model as keldo draws it: haplogroups classified, titled by the input file.
inline TreeView example_classified_view() {
    const RunTree run = example_run_tree();
    RunProfiles profiles(run);
    const RunHaplogroups haplogroups = classify_run(run, profiles);
    TreeView view = view_from_run(run, profiles, &haplogroups);
    view.title = "global-genbank-45";
    return view;
}

// Its picture model without haplogroups, titled as keldo titles it.
inline TreeView example_view(const RunHaplogroups* haplogroups = nullptr) {
    const RunTree run = example_run_tree();
    RunProfiles profiles(run);
    TreeView view = view_from_run(run, profiles, haplogroups);
    view.title = "global-genbank-45";
    return view;
}

}  // namespace keldo
