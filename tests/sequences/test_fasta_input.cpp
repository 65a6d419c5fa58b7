#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "sequences/dna_data.h"
#include "sequences/scratch_dir.h"

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;  // name, text

Records records_of(const DNAdata& store, int first = 0) {
    Records records;
    for (int i = first; i < store.GetNumSeq(); ++i) records.emplace_back(store.seqname[i], store.GetSeq(i));
    return records;
}

std::string thrown_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const KeldoError& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

struct FastaCase {
    const char* what;
    std::string bytes;
    Records expected;
};

TEST(FastaInput, ReadsRecordsAsWritten) {
    const std::string long_line(40000, 'G');  // longer than one read of the file
    const std::string longest(DNAdata::max_length, 'C');
    const std::string long_name = ">" + std::string(300, 'n');
    const FastaCase cases[] = {
        {"lines are joined, last line without line end", ">a\nAC\nGT\n>b\nTT", {{">a", "ACGT"}, {">b", "TT"}}},
        {"CR LF line ends", ">a x\r\nAC\r\nGT\r\n>b\r\n", {{">a x", "ACGT"}, {">b", ""}}},
        {"bare header and two headers in a row", ">\n>x\nA\n", {{">", ""}, {">x", "A"}}},
        {"spaces and tabs dropped, other bytes and case kept", ">a b\nA c\t-N \n", {{">a b", "Ac-N"}}},
        {"blank lines before the first header and inside", "\n \t\r\n>a\nAC\n\n\r\nGT\n", {{">a", "ACGT"}}},
        {"long lines across reads", ">a\n" + long_line + "\n" + long_line.substr(0, 25529) + "\n", {{">a", long_line + long_line.substr(0, 25529)}}},
        {"the longest sequence", ">a\n" + longest + "\n", {{">a", longest}}},
        {"long header cut at 255 characters, its tail dropped", long_name + "\r\nAC\n", {{long_name.substr(0, 255), "AC"}}},
        {"header of exactly 255 characters", long_name.substr(0, 255) + "\nAC\n", {{long_name.substr(0, 255), "AC"}}},
        {"empty file", "", {}},
    };
    ScratchDir dir;
    for (const FastaCase& c : cases) {
        SCOPED_TRACE(c.what);
        DNAdata store;
        int count = store.SequenceFileOpen(dir.write("in.fasta", c.bytes).c_str());
        EXPECT_EQ(count, static_cast<int>(c.expected.size()));
        EXPECT_EQ(records_of(store), c.expected);
    }
}

TEST(FastaInput, SecondFileIsAppended) {
    ScratchDir dir;
    DNAdata store;
    EXPECT_EQ(store.SequenceFileOpen(dir.write("one.fasta", ">a\nAC\n>b\nGG\n").c_str()), 2);
    EXPECT_EQ(store.SequenceFileOpen(dir.write("two.fasta", "\n>c\nTT\n").c_str()), 1);
    EXPECT_EQ(store.SequenceFileOpen(dir.write("empty.fasta", "").c_str()), 0);
    EXPECT_EQ(records_of(store), (Records{{">a", "AC"}, {">b", "GG"}, {">c", "TT"}}));
}

TEST(FastaInput, WarnsOncePerSequenceWithLowerCaseLetters) {
    ScratchDir dir;
    DNAdata store;
    testing::internal::CaptureStderr();
    store.SequenceFileOpen(dir.write("in.fasta", ">low\nac\ngt\n>UP\nACGT\n>mixed\nAcGT\n").c_str());
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(records_of(store), (Records{{">low", "acgt"}, {">UP", "ACGT"}, {">mixed", "AcGT"}}));
    EXPECT_NE(warnings.find("\">low\""), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("\">mixed\""), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("\">UP\""), std::string::npos) << warnings;
    int lines = 0;
    for (char c : warnings) lines += c == '\n';
    EXPECT_EQ(lines, 2) << warnings;
}

TEST(FastaInput, RefusesBadFilesNamingFileAndSequence) {
    ScratchDir dir;
    std::string many;
    for (int i = 0; i < DNAdata::max_sequences + 1; ++i) many += ">s" + std::to_string(i) + "\nAC\n";
    const struct {
        const char* what;
        std::string path;
        std::string message;
    } cases[] = {
        {"missing file", dir.at("missing.fasta"), "cannot open \"" + dir.at("missing.fasta") + "\": No such file or directory"},
        {"directory", dir.path().string(), "cannot read \"" + dir.path().string() + "\": it is a directory, not a FASTA file"},
        {"text before the first header", dir.write("pre.fasta", "\nACGT\n>a\nAC\n"),
         "\"" + dir.at("pre.fasta") + "\": text before the first header line (a line starting with '>')"},
        {"sequence too long", dir.write("long.fasta", ">ok\nA\n>big one\n" + std::string(DNAdata::max_length, 'A') + "\nA\n"),
         "\"" + dir.at("long.fasta") + "\": sequence \">big one\" is longer than 65529 letters"},
        {"too many sequences", dir.write("many.fasta", many),
         "\"" + dir.at("many.fasta") + "\": sequence \">s2000\" would be number 2001, but keldo holds at most 2000 sequences"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DNAdata store;
        EXPECT_EQ(thrown_message([&] { store.SequenceFileOpen(c.path.c_str()); }), c.message);
        EXPECT_EQ(store.GetNumSeq(), 0);
    }
}

TEST(FastaInput, StoreFilledToCapacityAcrossFiles) {
    ScratchDir dir;
    std::string half;
    for (int i = 0; i < DNAdata::max_sequences / 2; ++i) half += ">s\nA\n";
    std::string path = dir.write("half.fasta", half);
    DNAdata store;
    store.SequenceFileOpen(path.c_str());
    store.SequenceFileOpen(path.c_str());
    EXPECT_EQ(store.GetNumSeq(), DNAdata::max_sequences);
    EXPECT_THROW(store.SequenceFileOpen(dir.write("one.fasta", ">x\nA\n").c_str()), KeldoError);
    EXPECT_EQ(store.GetNumSeq(), DNAdata::max_sequences);
}

TEST(FastaDirectory, ReadsFastaFilesInByteOrderOfNames) {
    ScratchDir dir;
    dir.write("b.fasta", ">b\nA\n");
    dir.write("A.FASTA", ">A1\nC\n>A2\nG\n");
    dir.write("c.Fasta", ">c\nT\n");
    dir.write("notes.txt", ">notes\nA\n");
    dir.write("d.fasta.bak", ">bak\nA\n");
    std::filesystem::create_directory(dir.path() / "sub.fasta");
    dir.write("sub.fasta/inner.fasta", ">inner\nA\n");
    std::filesystem::create_symlink("b.fasta", dir.path() / "e.fasta");
    std::filesystem::create_symlink("sub.fasta", dir.path() / "f.fasta");

    const std::filesystem::path before = std::filesystem::current_path();
    const std::string relative = std::filesystem::relative(dir.path(), before).string();
    const Records expected = {{">A1", "C"}, {">A2", "G"}, {">b", "A"}, {">c", "T"}, {">b", "A"}};
    for (const std::string& path : {dir.path().string(), dir.path().string() + "/", relative}) {
        SCOPED_TRACE(path);
        DNAdata store;
        EXPECT_EQ(store.SequenceDirectoryOpen(path.c_str()), 5);
        EXPECT_EQ(records_of(store), expected);
        EXPECT_EQ(std::filesystem::current_path(), before);
    }
}

TEST(FastaDirectory, EmptyDirectoryAddsNothing) {
    ScratchDir dir;
    DNAdata store;
    store.AddSequence("AC", "kept");
    EXPECT_EQ(store.SequenceDirectoryOpen(dir.path().c_str()), 0);
    EXPECT_EQ(records_of(store), (Records{{"kept", "AC"}}));
}

TEST(FastaDirectory, RefusesWhatIsNoReadableDirectory) {
    ScratchDir dir;
    const std::string file = dir.write("a.fasta", ">a\nA\n");
    const std::string missing = dir.at("missing");
    DNAdata store;
    EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(missing.c_str()); }),
              "cannot open directory \"" + missing + "\": No such file or directory");
    EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(file.c_str()); }),
              "cannot open directory \"" + file + "\": not a directory");
    if (geteuid() != 0) {  // permissions do not bind the superuser
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read);
        EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(dir.path().c_str()); }),
                  "cannot enter directory \"" + dir.path().string() + "\": Permission denied");
        std::filesystem::permissions(dir.path(), std::filesystem::perms::none);
        EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(dir.path().c_str()); }),
                  "cannot open directory \"" + dir.path().string() + "\": Permission denied");
    }
    EXPECT_EQ(store.GetNumSeq(), 0);
}

}  // namespace
