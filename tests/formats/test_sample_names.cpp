// Names enter once, made safe once: every exchange file shows a sample by the same bytes,
// none of them a control byte or invalid UTF-8, and no inner node's id equals a sample's name.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "driver/keldo_tree.h"
#include "formats/export_options.h"
#include "formats/name_text.h"
#include "formats/output_names.h"
#include "support/scratch_dir.h"

using namespace keldo;

TEST(NameText, ControlBytesAndInvalidUtf8AreReplaced) {
    const std::string fffd = "\xef\xbf\xbd";
    const struct {
        std::string text;
        std::string name;
        std::string free_text;
    } cases[] = {
        {"HG00097", "HG00097", "HG00097"},
        {std::string("a\0b", 3), "a_b", "a_b"},
        {"a\rb\nc\td", "a_b_c_d", "a b c d"},
        {"a\x1b[31m\x7f", "a_[31m_", "a_[31m_"},
        {"\xc3\xbc" "ber \xf0\x9f\x98\x80", "\xc3\xbc" "ber \xf0\x9f\x98\x80", "\xc3\xbc" "ber \xf0\x9f\x98\x80"},
        {"a\xff" "b", "a" + fffd + "b", "a" + fffd + "b"},                      // Latin-1 byte
        {"a\xc3", "a" + fffd, "a" + fffd},                                       // cut short
        {"\xe0\x80\x80", fffd + fffd + fffd, fffd + fffd + fffd},                // overlong
        {"\xed\xa0\x80", fffd + fffd + fffd, fffd + fffd + fffd},                // surrogate
        {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd, fffd + fffd + fffd + fffd},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(clean_name(c.text), c.name);
        EXPECT_EQ(clean_text(c.text), c.free_text);
    }
}

// keldo-tree with a names file of hostile names: NUL, CR and a Latin-1 byte in one name, and
// two samples named like inner nodes.
TEST(SampleNames, EveryExchangeFileShowsTheSameSafeNames) {
    ScratchDir dir;
    dir.write("tree.txt", "4 12 1\n((0:1<3>T/G,1:2<11i>-/T<8d>T/-)-1:2<1>C/T<2>G/A)2:0;\n0 5\n11 1\n5 6\n-1 0\n"
                          "ACGTATCGTTAC\n>\nACGTA-CGTTAC\n");
    const std::string hostile("a\0b\rc\xff", 6);
    dir.write("names.tsv", "index\tname\theader\trole\tsource\n"
                           "0\tnode1\tnode1 x\tsample\tf\n"
                           "1\tnode2\tnode2\treference\tf\n"
                           "2\t" + hostile + "\t" + hostile + " long\troot\tf\n");
    ExportSelection selection;
    selection.samples = selection.newick = selection.mutations = selection.hsd = selection.vcf = true;
    selection.names_file = dir.at("names.tsv");
    export_tree_files(dir.at("tree.txt"), dir.at("out"), selection, {});

    const std::string safe = "a_b_c\xef\xbf\xbd";
    for (const char* file : {samples_file_name, newick_file_name, mutations_file_name, hsd_file_name, vcf_file_name}) {
        SCOPED_TRACE(file);
        const std::string text = read_whole_file(dir / "out" / file);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.find('\xff'), std::string::npos);
        if (std::string(file) != hsd_file_name) {
            EXPECT_NE(text.find(safe), std::string::npos) << text;
        }
    }
    // In the header column, white space stays space-like: the CR becomes a space.
    EXPECT_NE(read_whole_file(dir / "out" / samples_file_name).find("\ta_b c\xef\xbf\xbd long\t"), std::string::npos);

    // The ids of the mutations table (samples and inner nodes) are all different.
    std::istringstream rows(read_whole_file(dir / "out" / mutations_file_name));
    std::string row;
    std::getline(rows, row);  // the header
    std::multiset<std::string> ids;
    while (std::getline(rows, row)) ids.insert(row.substr(0, row.find('\t')));
    for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(ids.count("node1"), 1u);
    EXPECT_EQ(ids.count("node2"), 1u);
}
