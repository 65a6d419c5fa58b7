#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formats/run_tree.h"
#include "formats/writers.h"
#include "support/keldo_run.h"
#include "support/python.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

// Names a FASTA header's first word can hold, each with a sign that some Newick reader
// takes for syntax unless the label is quoted.
const std::vector<std::string> awkward_names = {
    "HG00097", "MK217210.1", "gi|1|gb|A.1|", "a_b", "p(q)", "c:d", "e,f", "g[h]", "i;j", "k\"l",
    "m\\n", "n=o", "&x", "-", "r]s", "\xc3\xbc" "ber", "1234", "x'y", "'"};

// A star tree: the root sequence with the reference and one leaf per name, each leaf with a
// substitution so that every branch carries a comment.
RunTree star_of(const std::vector<std::string>& names) {
    RunTree t;
    t.root_row = "ACGT";
    const int n = static_cast<int>(names.size());
    t.reference = n;
    t.root = n + 1;
    for (const std::string& name : names) t.samples.push_back({name, name, "a.fasta"});
    t.samples.push_back({"rCRS", "rCRS", "r.fasta"});
    t.samples.push_back({"RSRS", "RSRS", "o.fasta"});
    t.nodes.push_back({-1, n + 1, "node0", 0, {}});
    t.node_of_input.assign(n + 2, -1);
    t.node_of_input[n + 1] = 0;
    for (int i = 0; i <= n; ++i) {
        t.node_of_input[i] = static_cast<int>(t.nodes.size());
        std::vector<RunMarker> markers;
        if (i < n) markers.push_back({i % 4, t.root_row[i % 4], t.root_row[i % 4] == 'A' ? 'G' : 'A'});
        t.nodes.push_back({0, i, "node" + std::to_string(i + 1), static_cast<int>(markers.size()), markers});
    }
    return t;
}

}  // namespace

// KELDO_tree.nwk read by the phylogenetics libraries people use: every sample's name comes
// back exactly once as a leaf. ete3 reads only its own NHX comments, so its check removes
// the comments first. ete3 and Bio.Phylo do not undo a doubled quote (Newick's way to write
// a quote inside a quoted label), so names with a quote are left out of their checks. A
// library that is not installed is named in the skip message.
TEST(NewickReaders, EveryNameComesBackIntact) {
    const struct {
        const char* library;
        const char* module;
        bool quotes;
    } readers[] = {{"dendropy", "dendropy", true}, {"ete3", "ete3", false}, {"biopython", "Bio.Phylo", false}};
    const std::string script = std::string(KELDO_SOURCE_DIR) + "/tests/formats/newick_names.py";
    std::string missing;
    for (const auto& r : readers) {
        SCOPED_TRACE(r.library);
        const std::string interpreter = python::with_module(r.module);
        if (interpreter.empty()) {
            missing += std::string(missing.empty() ? "" : ", ") + r.library;
            continue;
        }
        std::vector<std::string> names;
        for (const std::string& name : awkward_names)
            if (r.quotes || name.find('\'') == std::string::npos) names.push_back(name);
        const RunTree tree = star_of(names);
        ScratchDir dir;
        {
            std::ofstream newick(dir.at("KELDO_tree.nwk"), std::ios::binary);
            write_newick(tree, newick);
            std::ofstream samples(dir.at("KELDO_samples.tsv"), std::ios::binary);
            write_samples_tsv(tree, samples);
        }
        const std::string command = interpreter + " " + keldo_run::shell_quoted(script) + " " + r.library + " " +
                                    keldo_run::shell_quoted(dir.at("KELDO_tree.nwk")) + " " +
                                    keldo_run::shell_quoted(dir.at("KELDO_samples.tsv"));
        EXPECT_EQ(keldo_run::output_of(command + " 2>&1"), "OK\n") << read_whole_file(dir.at("KELDO_tree.nwk"));
    }
    if (!missing.empty()) GTEST_SKIP() << "no Python interpreter here can import " << missing << "; not checked";
}
