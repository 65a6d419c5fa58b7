#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "sequences/dna_data.h"
#include "support/gzip_file.h"
#include "sequences/partial_sequences.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;  // name, text

Records records_of(const DNAdata& store, int first = 0) {
    Records records;
    for (int i = first; i < store.GetNumSeq(); ++i) records.emplace_back(store.seqname[i], store.GetSeq(i));
    return records;
}

// One store for the tests that read many small files: a store is large, and making one per
// case would cost more than the reads.
DNAdata& empty_store() {
    static DNAdata store;
    store.nseq = 0;
    store.seqsource.clear();
    return store;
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
    const std::string longest(100000, 'C');  // the reader's text buffer grows
    const std::string long_name = ">" + std::string(300, 'n');
    const FastaCase cases[] = {
        {"lines are joined, last line without line end", ">a\nAC\nGT\n>b\nTT", {{">a", "ACGT"}, {">b", "TT"}}},
        {"bare header", ">\nC\n>x\nA\n", {{">", "C"}, {">x", "A"}}},
        {"spaces, tabs and gaps dropped, letters folded, header as written", ">a b\tc\nA c\t-N \nrYkmBDHVwsu\n",
         {{">a b\tc", "ACNRYKMBDHVWSU"}}},
        {"every letter of the alphabet", ">a\nabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
         {{">a", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ"}}},
        {"blank lines before the first header and inside", "\n \t\r\n>a\nAC\n\n\r\nGT\n", {{">a", "ACGT"}}},
        {"UTF-8 byte order mark at the start", "\xef\xbb\xbf>a\nAC\n", {{">a", "AC"}}},
        {"control bytes and UTF-8 in a header kept", ">a\x1b[31m \xc3\xa9\nAC\n", {{">a\x1b[31m \xc3\xa9", "AC"}}},
        {"long lines across reads", ">a\n" + long_line + "\n" + long_line.substr(0, 25529) + "\n", {{">a", long_line + long_line.substr(0, 25529)}}},
        {"a sequence longer than the old 65,529-letter cap", ">a\n" + longest + "\n", {{">a", longest}}},
        {"long header cut at 255 characters, its tail dropped", long_name + "\nAC\n", {{long_name.substr(0, 255), "AC"}}},
        {"header of exactly 255 characters", long_name.substr(0, 255) + "\nAC\n", {{long_name.substr(0, 255), "AC"}}},
        {"empty file", "", {}},
    };
    ScratchDir dir;
    for (const FastaCase& c : cases) {
        SCOPED_TRACE(c.what);
        DNAdata& store = empty_store();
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

// LF, CR LF, CR CR LF (CR LF converted twice) and CR alone (old Mac files) all end a line:
// each style, and a mix of them, reads the same records.
TEST(FastaInput, EveryLineEndStyleReadsTheSameRecords) {
    const Records expected = {{">a x", "ACGTT"}, {">b", "C"}, {">c", "GG"}};
    ScratchDir dir;
    for (const std::string end : {"\n", "\r\n", "\r\r\n", "\r", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        const std::string text = ">a x" + end + "AC" + end + "GT" + end + "t" + end + ">b" + end + "c" + end + ">c" + end + "GG";
        for (const std::string& bytes : {text, text + end}) {
            DNAdata& store = empty_store();
            store.SequenceFileOpen(dir.write("in.fasta", bytes).c_str());
            EXPECT_EQ(records_of(store), expected);
        }
    }
    DNAdata mixed;
    mixed.SequenceFileOpen(dir.write("mixed.fasta", ">a x\rAC\r\r\nGT\r\nT\n>b\rC\r>c\nG\rG").c_str());
    EXPECT_EQ(records_of(mixed), expected);
}

// A CR alone ends a line wherever it stands, but a header ended by one whose next line ends
// like the rest of the file (LF, CR LF) had a stray CR inside it: the text after the CR is
// read as letters, and a warning names the sequence and the line.
TEST(FastaInput, WarnsOfHeaderTextReadAsLettersAfterAStrayCr) {
    const std::string warned = "keldo: warning: \"in.fasta\": sequence 0 \">a b\": a carriage return (CR) ends its header, "
                               "and line 2 after it, read as sequence letters, ends like the other lines of the file; "
                               "if that text belongs to the header, remove the CR\n";
    const struct {
        const char* what;
        std::string bytes;
        std::string warning;
    } cases[] = {
        {"LF file", ">a b\rcomplete genome\nACGT\n", warned},
        {"CR LF file", ">a b\rcomplete genome\r\nACGT\r\n", warned},
        {"old Mac file: CR alone everywhere", ">a b\rCOMPLETEGENOME\rACGT\r", ""},
        {"CR CR LF file", ">a b\r\r\nCOMPLETEGENOME\r\r\nACGT\r\r\n", ""},
        {"next header after the CR", ">a b\rCOMPLETEGENOMEACGT\r>c\nA\n", ""},
    };
    ScratchDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DNAdata& store = empty_store();
        testing::internal::CaptureStderr();
        dir.write("in.fasta", c.bytes);
        store.SequenceFileOpen("in.fasta");  // named as given, relative to the scratch folder
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
        EXPECT_EQ(records_of(store).at(0), (Records::value_type{">a b", "COMPLETEGENOMEACGT"}));
    }
    std::filesystem::current_path(previous);
}

// Letter case is folded silently; gap characters are dropped with one warning per file that
// counts them.
TEST(FastaInput, WarnsOncePerFileOfDroppedGaps) {
    ScratchDir dir;
    DNAdata store;
    testing::internal::CaptureStderr();
    store.SequenceFileOpen(dir.write("aligned.fasta", ">a\nac--gt\n>b\n-A-\n").c_str());
    store.SequenceFileOpen(dir.write("plain.fasta", ">low\nacgt\n").c_str());
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(records_of(store), (Records{{">a", "ACGT"}, {">b", "A"}, {">low", "ACGT"}}));
    EXPECT_EQ(warnings, "keldo: warning: \"" + dir.at("aligned.fasta") +
                            "\": 4 gap characters '-' removed from its sequences; keldo aligns the letters itself\n");
}

// A gzip file reads as its text, whatever its name; a plain file named .gz reads as it is.
TEST(FastaInput, ReadsGzipByContentNotName) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i) text += ">s" + std::to_string(i) + "\n" + std::string(500, "ACGT"[i % 4]) + "\n";
    DNAdata plain;
    plain.SequenceFileOpen(dir.write("plain.fasta", text).c_str());
    for (const char* name : {"in.fasta.gz", "in.fasta"}) {
        SCOPED_TRACE(name);
        write_gzip_file(dir.at(name), text);
        DNAdata& store = empty_store();
        EXPECT_EQ(store.SequenceFileOpen(dir.at(name).c_str()), 300);
        EXPECT_EQ(records_of(store), records_of(plain));
        EXPECT_EQ(store.seqsource.at(0), dir.at(name));
    }
    DNAdata misnamed;
    misnamed.SequenceFileOpen(dir.write("plain.gz", text).c_str());
    EXPECT_EQ(records_of(misnamed), records_of(plain));

    // Members one after the other read as one text, as gzip -dc reads them; zero bytes that
    // pad the end of the file are skipped.
    const std::size_t half = text.find(">s150\n");
    write_gzip_file(dir.at("first.gz"), text.substr(0, half));
    write_gzip_file(dir.at("second.gz"), text.substr(half));
    const std::string members = read_whole_file(dir.at("first.gz")) + read_whole_file(dir.at("second.gz"));
    for (const std::string& bytes : {members, members + std::string(3000, '\0')}) {
        DNAdata& store = empty_store();
        EXPECT_EQ(store.SequenceFileOpen(dir.write("members.gz", bytes).c_str()), 300);
        EXPECT_EQ(records_of(store), records_of(plain));
    }
}

TEST(FastaInput, RefusesBadFilesNamingFileAndSequence) {
    ScratchDir dir;
    std::string gzip_text;
    for (int i = 0; i < 200; ++i) gzip_text += ">s\n" + std::string(300, 'A') + "\n";
    write_gzip_file(dir.at("whole.gz"), gzip_text);
    const std::string whole_gzip = read_whole_file(dir.at("whole.gz"));
    std::string damaged_gzip = whole_gzip;
    damaged_gzip[whole_gzip.size() - 6] ^= 0x55;  // in the CRC-32 of the trailer
    auto in = [&](const std::string& name) { return "\"" + dir.at(name) + "\": "; };
    const struct {
        const char* what;
        std::string path;
        std::string message;
    } cases[] = {
        {"missing file", dir.at("missing.fasta"), "cannot open \"" + dir.at("missing.fasta") + "\": No such file or directory"},
        {"directory", dir.path().string(), "cannot read \"" + dir.path().string() + "\": it is a directory, not a file"},
        {"text before the first header", dir.write("pre.fasta", "\n  ACGT\n>a\nAC\n"),
         in("pre.fasta") + "not a FASTA file: text before the first header line (a line starting with '>') at line 2, column 3"},
        {"binary file", dir.write("bin.fasta", std::string("\x7f" "ELF\x02\x01\x01\0\0\0>a\n", 14)),
         in("bin.fasta") + "a binary file, not FASTA text"},
        {"zero byte after a header", dir.write("zero.fasta", std::string(">a\nAC\0GT\n", 10)),
         in("zero.fasta") + "holds a zero byte at line 2, column 3: a binary file, not FASTA text"},
        // A record without a letter: named, with its header's line.
        {"two headers in a row", dir.write("empty.fasta", ">a\nAC\n>b x\n>c\nGT\n"),
         in("empty.fasta") + "sequence 1 \">b x\" is empty: no letter follows its header (line 3); remove the record or add its sequence"},
        {"header at the end, gaps only", dir.write("gaps.fasta", ">a\nAC\n>b\n--- -\n"),
         in("gaps.fasta") + "sequence 1 \">b\" is empty: no letter follows its header (line 3); remove the record or add its sequence"},
        {"gzip cut short", dir.write("cut.gz", whole_gzip.substr(0, whole_gzip.size() / 2)),
         in("cut.gz") + "the gzip data end early; the file is cut short (an interrupted download or copy?)"},
        {"gzip with a wrong check sum", dir.write("bad.gz", damaged_gzip),
         in("bad.gz") + "corrupt gzip data (incorrect data check); the file is damaged"},
        // A plain record appended to a gzip file would otherwise be dropped without a word.
        {"plain text after the gzip data", dir.write("appended.gz", whole_gzip + ">late\nACGT\n"),
         in("appended.gz") + "data that are not gzip follow the end of the gzip data (a file appended to a compressed one?); "
                             "decompress the file and check it"},
        {"padding, then text", dir.write("padded.gz", whole_gzip + std::string(10, '\0') + "x"),
         in("padded.gz") + "data that are not gzip follow the end of the gzip data (a file appended to a compressed one?); "
                           "decompress the file and check it"},
        {"gzip magic and garbage", dir.write("junk.gz", "\x1f\x8bjunk"),
         in("junk.gz") + "corrupt gzip data (unknown compression method); the file is damaged"},
        {"xz data", dir.write("x.fasta", "\xfd" "7zXZ"),
         in("x.fasta") + "compressed with xz, which keldo does not read; decompress it first (gzip files are read as they are)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DNAdata& store = empty_store();
        EXPECT_EQ(thrown_message([&] { store.SequenceFileOpen(c.path.c_str()); }), c.message);
        EXPECT_EQ(store.GetNumSeq(), 0);
    }
}

// Only letters go on into the tree file, whose format has no room for other bytes: every
// other byte in a sequence line is refused with the file, the sequence, where it stands and
// the byte itself.
TEST(FastaInput, RefusesEveryByteThatIsNoLetter) {
    const std::string rule = "a sequence holds only letters (A-Z: bases and IUPAC codes), '-', spaces and line ends";
    const struct {
        std::string bytes;
        std::string shown;
        std::string hint;
    } classes[] = {
        {"0", "0", "; digits belong to other formats (GenBank, EMBL), not FASTA"},
        {"9", "9", "; digits belong to other formats (GenBank, EMBL), not FASTA"},
        {"(", "(", ""}, {")", ")", ""}, {":", ":", ""}, {",", ",", ""}, {";", ";", ""}, {"<", "<", ""}, {">", ">", ""},
        {"/", "/", ""}, {"*", "*", ""}, {".", ".", ""}, {"?", "?", ""},
        {"\x01", "\\x01", "; a binary file, not FASTA text?"}, {"\x0b", "\\x0b", "; a binary file, not FASTA text?"},
        {"\x0c", "\\x0c", ""}, {"\x1b", "\\x1b", ""}, {"\x7f", "\\x7f", "; a binary file, not FASTA text?"},
        {"\x80", "\\x80", ""}, {"\xc3", "\\xc3", ""}, {"\xff", "\\xff", ""},
    };
    ScratchDir dir;
    for (const auto& c : classes) {
        SCOPED_TRACE(c.shown);
        const std::string path = dir.write("odd.fasta", ">first\nACGT\n>odd \x1b name\r\nACGT\r\nAC " + c.bytes + "GT\n");
        DNAdata& store = empty_store();
        EXPECT_EQ(thrown_message([&] { store.SequenceFileOpen(path.c_str()); }),
                  "\"" + path + "\": sequence 1 \">odd \\x1b name\" holds '" + c.shown + "' at line 5, column 4: " + rule + c.hint);
    }
}

// The store has no fixed number of slots: files append past any count, each text and name
// kept whole and in order.
TEST(FastaInput, StoreGrowsAcrossFiles) {
    ScratchDir dir;
    std::string many;
    for (int i = 0; i < 1500; ++i) many += ">s" + std::to_string(i) + "\n" + std::string(1 + i % 7, "ACGTN"[i % 5]) + "\n";
    std::string path = dir.write("many.fasta", many);
    DNAdata store;
    EXPECT_EQ(store.SequenceFileOpen(path.c_str()), 1500);
    EXPECT_EQ(store.SequenceFileOpen(path.c_str()), 1500);
    EXPECT_EQ(store.SequenceFileOpen(dir.write("one.fasta", ">x\nA\n").c_str()), 1);
    ASSERT_EQ(store.GetNumSeq(), 3001);
    for (int i : {0, 1499, 1500, 2999}) {
        const int k = i % 1500;
        EXPECT_EQ(std::string(store.seqname[i]), ">s" + std::to_string(k)) << i;
        EXPECT_EQ(std::string(store.GetSeq(i)), std::string(1 + k % 7, "ACGTN"[k % 5])) << i;
    }
    EXPECT_EQ(std::string(store.seqname[3000]), ">x");
}

TEST(FastaDirectory, ReadsFastaFilesInByteOrderOfNames) {
    ScratchDir dir;
    dir.write("b.fasta", ">b\nA\n");
    dir.write("A.FASTA", ">A1\nC\n>A2\nG\n");
    dir.write("c.Fasta", ">c\nT\n");
    write_gzip_file(dir.at("b.fasta.gz"), ">bz\nC\n");
    dir.write("B.FASTA.GZ", ">Bz\nG\n");  // plain text despite the name
    dir.write("notes.txt", ">notes\nA\n");
    dir.write("d.fasta.bak", ">bak\nA\n");
    std::filesystem::create_directory(dir.path() / "sub.fasta");
    dir.write("sub.fasta/inner.fasta", ">inner\nA\n");
    std::filesystem::create_symlink("b.fasta", dir.path() / "e.fasta");
    std::filesystem::create_symlink("sub.fasta", dir.path() / "f.fasta");

    const std::filesystem::path before = std::filesystem::current_path();
    const std::string relative = std::filesystem::relative(dir.path(), before).string();
    const Records expected = {{">A1", "C"}, {">A2", "G"}, {">Bz", "G"}, {">b", "A"}, {">bz", "C"}, {">c", "T"}, {">b", "A"}};
    for (const std::string& path : {dir.path().string(), dir.path().string() + "/", relative}) {
        SCOPED_TRACE(path);
        DNAdata& store = empty_store();
        testing::internal::CaptureStderr();
        EXPECT_EQ(store.SequenceDirectoryOpen(path.c_str()), 7);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "keldo: warning: directory \"" + path +
                      "\": 1 FASTA-looking file skipped (such as \"d.fasta.bak\"): only names ending in .fasta or "
                      ".fasta.gz are read\n");
        EXPECT_EQ(records_of(store), expected);
        EXPECT_EQ(std::filesystem::current_path(), before);
    }
}

// A directory that yields no sequence is an error that says why, never a quiet run on the
// reference and the root alone.
TEST(FastaDirectory, RefusesDirectoryThatYieldsNoSequence) {
    ScratchDir empty, other_names, headerless;
    other_names.write("a.fa", ">a\nA\n");
    other_names.write("b.FNA", ">b\nA\n");
    other_names.write("c.fas.gz", ">c\nA\n");
    other_names.write("notes.txt", "");
    headerless.write("a.fasta", "");
    const struct {
        const ScratchDir& dir;
        std::string why;
    } cases[] = {
        {empty, "no file named *.fasta or *.fasta.gz"},
        {other_names, "no file named *.fasta or *.fasta.gz; 3 FASTA-looking files skipped (such as \"a.fa\"): only names "
                      "ending in .fasta or .fasta.gz are read"},
        {headerless, "1 file read, none with a header line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DNAdata& store = empty_store();
        store.AddSequence("AC", "kept");
        EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(c.dir.path().c_str()); }),
                  "directory \"" + c.dir.path().string() + "\" yields no sequence: " + c.why);
        EXPECT_EQ(records_of(store), (Records{{"kept", "AC"}}));
    }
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
    EXPECT_EQ(store.GetNumSeq(), 0);
}

// CommandLine.DirectoryWithoutPermissionIsOneError checks the same through the executable,
// run as an ordinary user where the tests run as root.
TEST(FastaDirectory, RefusesADirectoryWithoutPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root, whom permissions do not bind";
    ScratchDir dir;
    dir.write("a.fasta", ">a\nA\n");
    DNAdata store;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read);
    EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(dir.path().c_str()); }),
              "cannot enter directory \"" + dir.path().string() + "\": Permission denied");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::none);
    EXPECT_EQ(thrown_message([&] { store.SequenceDirectoryOpen(dir.path().c_str()); }),
              "cannot open directory \"" + dir.path().string() + "\": Permission denied");
    EXPECT_EQ(store.GetNumSeq(), 0);
}

// Fragments and masked reads are kept but named once each; the reference is not judged by
// itself.
TEST(PartialSequences, WarnsOnceOfShortOrMostlyUnknownSequences) {
    const std::string reference(100, 'A');
    const struct {
        std::string text;
        std::string warning;  // after the sequence's name; empty: none
    } cases[] = {
        {std::string(100, 'C'), ""},
        {std::string(50, 'C'), ""},
        {std::string(49, 'C'), "holds 49 letters, under half the reference's 100"},
        {"", "holds 0 letters, under half the reference's 100"},
        {std::string(50, 'N') + std::string(50, 'C'), ""},
        {std::string(51, 'N') + std::string(49, 'C'), "holds 100 letters, 51 of them N"},
        {std::string(30, 'N'), "holds 30 letters, under half the reference's 100, and 30 of them N"},
        {std::string(3000, 'C'), ""},
    };
    DNAdata store;
    std::string expected;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        store.AddSequence(cases[k].text.c_str(), (">s" + std::to_string(k)).c_str());
        if (!cases[k].warning.empty())
            expected += "keldo: warning: sequence " + std::to_string(k) + " \">s" + std::to_string(k) + "\" " + cases[k].warning +
                        "; it is placed like a whole genome, its missing part read as unknown\n";
    }
    store.AddSequence(reference.c_str(), ">ref");
    store.AddSequence("N", ">root");
    store.seqsource.back() = "root.fasta";
    expected += "keldo: warning: \"root.fasta\": sequence 9 \">root\" holds 1 letter, under half the reference's 100, and 1 of "
                "them N; it is placed like a whole genome, its missing part read as unknown\n";
    testing::internal::CaptureStderr();
    warn_short_or_masked(store, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

}  // namespace
