#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/decimal.h"
#include "platform/error.h"
#include "platform/files.h"
#include "sequences/dna_data.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

// A store whose slot i holds texts[i], named by its index.
void fill(DNAdata& store, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) store.AddSequence(text.c_str(), std::to_string(store.GetNumSeq()).c_str());
}

TEST(Save, WritesOneRecordPerSlotWithoutWrapping) {
    ScratchDir dir;
    DNAdata store;
    const std::string path = dir.at("aligned.txt");
    store.Save(path.c_str());
    EXPECT_EQ(read_whole_file(path), "");

    const std::string longest(100000, 'T');  // longer than any frame of old
    store.AddSequence("AC-GT", "0");
    store.AddSequence("", ">named");
    store.AddSequence(longest.c_str(), "2");
    store.Save(path.c_str());
    EXPECT_EQ(read_whole_file(path), ">0\nAC-GT\n>>named\n\n>2\n" + longest + "\n");
}

TEST(SaveSiteID, WorkedExample) {
    ScratchDir dir;
    DNAdata store;
    fill(store, {"", "", "", "", "", "", "", "", "", "AC-T", "ACGT", "TCGT"});
    const int positions[] = {1, 2, 2, 3};
    const std::string path = dir.at("loci.txt");
    store.SaveSiteID(path.c_str(), positions, 9, 11);
    EXPECT_EQ(read_whole_file(path),
              "      |9|1|1|\n"
              "      | |0|1|\n"
              "      | | | |\n"
              "1     |A|A|T|\n"
              "2     |C|C|C|\n"
              "2     |-|G|G|\n"
              "3     |T|T|T|\n");
}

TEST(SaveSiteID, DigitRowsLabelsAndShortTexts) {
    std::vector<std::string> texts(101, "A");
    texts[0] = "ACGTA";
    texts[1] = "AC";
    texts[2] = "";
    const int positions[] = {0, 123456, -5, 16569, 7};
    const struct {
        const char* what;
        int first, last;
        std::string expected;
    } cases[] = {
        {"one digit row, texts shorter than the longest", 0, 2,
         "      |0|1|2|\n"
         "      | | | |\n"
         "0     |A|A| |\n"
         "123456|C|C| |\n"
         "-5    |G| | |\n"
         "16569 |T| | |\n"
         "7     |A| | |\n"},
        {"two digit rows", 8, 11,
         "      |8|9|1|1|\n"
         "      | | |0|1|\n"
         "      | | | | |\n"
         "0     |A|A|A|A|\n"},
        {"three digit rows", 99, 100,
         "      |9|1|\n"
         "      |9|0|\n"
         "      | |0|\n"
         "      | | |\n"
         "0     |A|A|\n"},
        {"empty range", 5, 4,
         "      |\n"
         "      |\n"},
    };
    ScratchDir dir;
    DNAdata store;
    fill(store, texts);
    const std::string path = dir.at("loci.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.SaveSiteID(path.c_str(), positions, c.first, c.last);
        EXPECT_EQ(read_whole_file(path), c.expected);
    }
}

TEST(Reports, UnwritableOutputIsAnErrorNamingTheFile) {
    ScratchDir dir;
    DNAdata store;
    fill(store, {std::string(100000, 'A')});
    const std::vector<int> positions(100000, 1);
    const std::string missing_dir = dir.at("missing/out.txt");
    const struct {
        const char* what;
        std::function<void(const char*)> write;
    } reports[] = {
        {"Save", [&](const char* path) { store.Save(path); }},
        {"SaveSiteID", [&](const char* path) { store.SaveSiteID(path, positions.data(), 0, 0); }},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.what);
        try {
            report.write(missing_dir.c_str());
            ADD_FAILURE() << "no error for a missing directory";
        } catch (const KeldoError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot create \"" + missing_dir + "\": No such file or directory");
        }
        try {
            report.write("/dev/full");
            ADD_FAILURE() << "no error for a full device";
        } catch (const KeldoError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write \"/dev/full\": No space left on device");
        }
    }
}

TEST(Unalign, KeepsBasesResolvesDotsAgainstFirstSlot) {
    DNAdata store;
    fill(store, {"AC-GTa.u", "ac-GU.n", "-N.x?", "..........", "", "c.gU"});
    store.Unalign();
    const std::vector<std::string> expected = {"ACGTAT", "ACGTA", "", "ACGTAT", "", "CCGT"};
    ASSERT_EQ(store.GetNumSeq(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(std::string(store.GetSeq(i)), expected[i]) << "slot " << i;
        EXPECT_EQ(std::string(store.seqname[i]), std::to_string(i));
    }
}

TEST(Platform, IntToDecimal) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {-5, "-5"}, {123456, "123456"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        char out[decimal_buffer_size];
        EXPECT_EQ(int_to_decimal(c.value, out), static_cast<int>(std::string(c.text).size()));
        EXPECT_STREQ(out, c.text);
    }
}

TEST(Platform, PathsAndFastaNames) {
    EXPECT_EQ(join_path("dir", "a.fasta"), "dir/a.fasta");
    EXPECT_EQ(join_path("dir/", "a.fasta"), "dir/a.fasta");
    EXPECT_EQ(join_path("/", "a.fasta"), "/a.fasta");
    EXPECT_EQ(join_path("", "a.fasta"), "a.fasta");
    for (const char* name : {"a.fasta", "A.FASTA", "x.FaStA", ".fasta", "a.fasta.gz", "A.FASTA.GZ"})
        EXPECT_TRUE(has_fasta_suffix(name)) << name;
    for (const char* name : {"a.fasta.bak", "fasta", "a.fas", "a_fasta", "a.fa.gz", "a.fasta.gz.bak", ""})
        EXPECT_FALSE(has_fasta_suffix(name)) << name;
    // The names directory mode passes over but names in its warning.
    for (const char* name : {"a.fa", "b.FAS", "c.fna", "d.fsa", "e.fasta.bak", "f.fa.gz", "g.x.mfa", "h.fasta.xz"})
        EXPECT_TRUE(looks_like_fasta(name)) << name;
    for (const char* name : {"notes.txt", "fasta", ".fa", "a.fasta_old", "afa", ""})
        EXPECT_FALSE(looks_like_fasta(name)) << name;
}

}  // namespace
