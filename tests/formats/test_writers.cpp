#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "formats/newick_label.h"
#include "formats/run_tree.h"
#include "formats/sample_names.h"
#include "formats/writers.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

// Root sequence "root" with the reference and an inner node below it; the inner node has a
// substitution at 2 and two samples: one with a deletion at 5, one with N at 7.
RunTree small_run() {
    RunTree t;
    t.root_row = "ACGTACGTAC";
    t.reference = 2;
    t.root = 3;
    t.samples = {{"S_1", "S_1 first", "a.fasta"}, {"S'2", "S'2", "a.fasta"}, {"ref", "ref", "r.fasta"}, {"root", "root", "o.fasta"}};
    t.nodes = {{-1, 3, "node0", 0, {}},
               {0, -1, "node1", 1, {{1, 'C', 'T'}}},
               {1, 0, "node2", 1, {{4, 'A', '-'}}},
               {1, 1, "node3", 1, {{6, 'G', 'N'}}},
               {0, 2, "node4", 0, {}}};
    t.node_of_input = {2, 3, 4, 0};
    return t;
}

using Writer = void (*)(const RunTree&, std::ostream&);

std::string written(Writer writer, const RunTree& tree) {
    std::ostringstream out;
    writer(tree, out);
    return out.str();
}

}  // namespace

TEST(Writers, SmallRunInEveryFormat) {
    const RunTree t = small_run();
    EXPECT_EQ(written(write_newick, t), "(('S_1'[&mutations={5d}]:1,'S''2':1)node1[&mutations={2T}]:1,ref:0,root:0)node0;\n");
    EXPECT_EQ(written(write_hsd, t),
              "SampleID\tRange\tHaplogroup\tPolymorphisms\n"
              "S_1\t1-10\t?\t2T\t5d\n"
              "S'2\t1-6;8-10\t?\t2T\n"
              "ref\t1-10\t?\n"
              "root\t1-10\t?\n");
    EXPECT_EQ(written(write_mutations_tsv, t),
              "id\tname\trole\tmutations\tmissing\n"
              "root\troot\troot\t\t\n"
              "node0\t\tinner\t\t\n"
              "node1\t\tinner\t2T\t\n"
              "S_1\tS_1\tsample\t2T 5d\t\n"
              "S'2\tS'2\tsample\t2T\t7\n"
              "ref\tref\treference\t\t\n");
    EXPECT_EQ(written(write_samples_tsv, t),
              "index\tname\theader\trole\tsource\tlength\tN\tother_non_ACGT\n"
              "0\tS_1\tS_1 first\tsample\ta.fasta\t9\t0\t0\n"
              "1\tS'2\tS'2\tsample\ta.fasta\t10\t1\t0\n"
              "2\tref\tref\treference\tr.fasta\t10\t0\t0\n"
              "3\troot\troot\troot\to.fasta\t10\t0\t0\n");
    const std::string vcf = written(write_vcf, t);
    EXPECT_NE(vcf.find("##contig=<ID=chrM,length=10>\n"), std::string::npos);
    // The deletion of 5 is anchored on 4; the sample with N at 7 is not missing at 2.
    EXPECT_NE(vcf.find("\tFORMAT\tS_1\tS'2\tref\troot\n"
                       "chrM\t2\t.\tC\tT\t.\tPASS\t.\tGT\t1\t1\t0\t0\n"
                       "chrM\t4\t.\tTA\tT\t.\tPASS\t.\tGT\t1\t0\t0\t0\n"),
              std::string::npos)
        << vcf;
}

TEST(Writers, VcfMissingCallsAndIndelsAtTheStart) {
    RunTree t;
    t.root_row = "-ACGT";
    t.reference = 0;
    t.root = 0;
    t.samples = {{"ref", "", ""}, {"a", "", ""}, {"b", "", ""}};
    t.nodes = {{-1, 0, "node0", 0, {}}, {0, 1, "node1", 2, {{0, '-', 'G'}, {3, 'G', 'R'}}}, {0, 2, "node2", 1, {{1, 'A', '-'}}}};
    t.node_of_input = {0, 1, 2};
    const std::string vcf = written(write_vcf, t);
    // Before position 1 the anchor is the letter after the indel. Sample b starts after
    // position 1: that position is missing for it, not deleted.
    EXPECT_NE(vcf.find("chrM\t1\t.\tA\tGA\t.\tPASS\t.\tGT\t0\t1\t.\n"), std::string::npos) << vcf;
    EXPECT_EQ(vcf.find("\tAC\tC\t"), std::string::npos) << vcf;
    EXPECT_EQ(vcf.find("\t3\t"), std::string::npos) << "an ambiguity code is no variant";
}

TEST(NewickLabel, QuotesWhatNewickWouldChange) {
    const struct {
        const char* label;
        const char* written;
    } cases[] = {{"HG00097", "HG00097"}, {"gi|1|gb|A.1|", "gi|1|gb|A.1|"}, {"a_b", "'a_b'"},   {"a b", "'a b'"},
                 {"it's", "'it''s'"},  {"x(1):2;[c],", "'x(1):2;[c],'"},     {"", "''"},
                 {"k\"l", "'k\"l'"},  {"m\\n", "'m\\n'"},  {"\xc3\xbc" "ber", "\xc3\xbc" "ber"}};
    for (const auto& c : cases) EXPECT_EQ(newick_label(c.label), c.written) << c.label;
}

TEST(SampleNames, DuplicatesAreRenamedAndTablesReadBack) {
    set_warnings_quiet(true);
    EXPECT_EQ(unique_labels({"a", "a", "a_2", "b"}), (std::vector<std::string>{"a", "a_3", "a_2", "b"}));
    set_warnings_quiet(false);

    ScratchDir dir;
    std::ofstream(dir.at("good.tsv")) << "index\tname\theader\trole\tsource\tlength\tN\tother\n"
                                         "0\tx\tx y\tsample\tf.fasta\t5\t0\t0\n1\t\t\troot\t\t5\t0\t0\n";
    const auto samples = samples_from_table(dir.at("good.tsv").c_str());
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].name, "x");
    EXPECT_EQ(samples[0].header, "x y");
    EXPECT_EQ(samples[1].name, "1");

    std::ofstream(dir.at("gap.tsv")) << "index\tname\theader\trole\tsource\n0\tx\tx\tsample\tf\n2\ty\ty\troot\tf\n";
    std::ofstream(dir.at("short.tsv")) << "index\tname\n0\tx\n";
    for (const char* name : {"gap.tsv", "short.tsv", "absent.tsv"}) {
        try {
            samples_from_table(dir.at(name).c_str());
            ADD_FAILURE() << name << " was accepted";
        } catch (const KeldoError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}
