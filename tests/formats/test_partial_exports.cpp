#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/reference_rows.h"
#include "support/example_files.h"
#include "support/keldo_run.h"

using namespace keldo;

namespace {

// The tab-separated fields of the line of `text` whose first field is `id` (empty when none).
std::vector<std::string> row_of_id(const std::string& text, const std::string& id) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (!fields.empty() && fields[0] == id) return fields;
    }
    return {};
}

}  // namespace

// A 40-letter fragment and a genome with an N run among real genomes: what they do not cover
// is missing in every exchange file, never a deletion, a change or the reference's letter.
TEST(PartialExports, UncoveredPositionsAreMissingInEveryFile) {
    ScratchDir dir;
    const std::string& rcrs = rcrs_letters();
    std::string masked = rcrs;
    masked.replace(5000, 1000, std::string(1000, 'N'));
    {
        std::ofstream fasta(dir.at("partial.fasta"));
        fasta << read_whole_file(example_files::genomes) << ">fragment\n" << rcrs.substr(2003, 40) << "\n>masked\n" << masked << "\n";
    }
    const auto run = keldo_run::run_keldo(dir, {"-q", "--all-outputs", "f", dir.at("partial.fasta"), example_files::reference,
                                                example_files::root});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string mutations = read_whole_file(dir.at("KELDO_mutations.tsv"));
    const auto fragment = row_of_id(mutations, "fragment");
    ASSERT_GE(fragment.size(), 5u);
    EXPECT_EQ(fragment[3], "") << "no change where the fragment has no letter";
    EXPECT_EQ(fragment[4], "1-2003,2044-16569");
    const auto masked_row = row_of_id(mutations, "masked");
    ASSERT_GE(masked_row.size(), 5u);
    EXPECT_EQ(masked_row[3], "");
    EXPECT_EQ(masked_row[4], "5001-6000");

    const std::string hsd = read_whole_file(dir.at("KELDO_haplogrep.hsd"));
    EXPECT_EQ(row_of_id(hsd, "fragment").at(1), "2004-2043");
    EXPECT_EQ(row_of_id(hsd, "fragment").size(), 3u) << "no polymorphism";
    EXPECT_EQ(row_of_id(hsd, "masked").at(1), "1-5000;6001-16569");

    // Every VCF record: the fragment's genotype is '.' unless the record lies inside 2004-2043.
    const std::string vcf = read_whole_file(dir.at("KELDO.vcf"));
    std::istringstream lines(vcf);
    int fragment_column = -1, records = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("##", 0) == 0) continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (line[0] == '#') {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == "fragment") fragment_column = static_cast<int>(i);
            continue;
        }
        ASSERT_GT(fragment_column, 0);
        const int position = std::stoi(fields[1]);
        if (position < 2004 || position > 2043) {
            EXPECT_EQ(fields[fragment_column], ".") << line.substr(0, 40);
        }
        ++records;
    }
    EXPECT_GT(records, 100);
    // The Newick comment of the fragment's branch lists no change.
    EXPECT_EQ(read_whole_file(dir.at("KELDO_tree.nwk")).find("fragment[&"), std::string::npos);
}
