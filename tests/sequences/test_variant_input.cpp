// Samples given as variants (VCF/BCF, HSD) turned into sequences of the reference: the rules
// on small hand-made files, the 1000 Genomes files against the MD5 sums of the FASTA sets
// derived from them, and the errors a user can cause. Every file is read twice: into a store
// that keeps the texts and into one that keeps only their edits of the reference, whose texts
// must be the same byte for byte.

#include <gtest/gtest.h>
#include <htslib/bgzf.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/output_names.h"
#include "platform/error.h"
#include "sequences/dna_data.h"
#include "sequences/edited_texts.h"
#include "sequences/reference_changes.h"
#include "sequences/sequence_stream.h"
#include "sequences/variant_input.h"
#include "support/example_files.h"
#include "support/keldo_run.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

const ReferenceSequence ten{"rCRS", "ACGTACGTAC"};

// The changes applied through their edits, checked against the plain position-by-position
// statement of them, with the length and count of N the edits tell without the text.
std::string through_edits(const ReferenceChanges& changes, const std::string& reference) {
    EditedTexts texts(std::make_shared<const std::string>(reference));
    texts.add(changes.edits(reference));
    const std::string plain = changes.applied_to(reference);
    EXPECT_EQ(texts.text(0), plain);
    EXPECT_EQ(texts.length(0), plain.size());
    EXPECT_EQ(texts.unknown(0), static_cast<std::size_t>(std::count(plain.begin(), plain.end(), 'N')));
    return texts.text(0);
}

struct ReplaceCase {
    const char* what;
    std::vector<std::tuple<int, std::string, std::string>> edits;
    std::string expected;
};

TEST(ReferenceChanges, ReplaceTrimsAndAppliesEveryKindOfChange) {
    const ReplaceCase cases[] = {
        {"substitution", {{2, "C", "T"}}, "ATGTACGTAC"},
        {"deletion after the shared base", {{2, "CGT", "C"}}, "ACACGTAC"},
        {"insertion after the shared base", {{2, "C", "CAA"}}, "ACAAGTACGTAC"},
        {"shared suffix trimmed too", {{1, "ACG", "ATG"}}, "ATGTACGTAC"},
        {"complex: REF replaced by ALT", {{3, "GT", "C"}}, "ACCACGTAC"},
        {"overlapping later change skipped", {{2, "CGT", "C"}, {3, "G", "A"}}, "ACACGTAC"},
        {"second insertion at one point skipped", {{2, "C", "CA"}, {2, "C", "CT"}}, "ACAGTACGTAC"},
        {"ALT equal to REF changes nothing", {{5, "A", "A"}}, "ACGTACGTAC"},
        {"insertion after the last base", {{10, "C", "CGG"}}, "ACGTACGTACGG"},
        {"multi-base substitution", {{3, "GTA", "CAT"}}, "ACCATCGTAC"},
        {"insertion before the first base", {{1, "A", "GGA"}}, "GGACGTACGTAC"},
        {"neighbouring changes", {{2, "C", "T"}, {3, "G", "A"}, {4, "TA", "T"}}, "ATATCGTAC"},
        {"no change", {}, "ACGTACGTAC"},
    };
    for (const ReplaceCase& c : cases) {
        ReferenceChanges changes;
        for (const auto& [position, ref, alt] : c.edits) changes.replace(position, ref, alt);
        EXPECT_EQ(changes.applied_to(ten.text), c.expected) << c.what;
        EXPECT_EQ(through_edits(changes, ten.text), c.expected) << c.what;
    }
}

TEST(ReferenceChanges, DeletionWinsAndUncoveredPositionsReadN) {
    ReferenceChanges changes;
    changes.substitute(3, 'T');
    changes.remove(3);
    changes.substitute(9, 'G');
    changes.keep_only({{1, 4}, {9, 10}});
    EXPECT_EQ(changes.applied_to(ten.text), "ACTNNNNGC");
    EXPECT_EQ(through_edits(changes, ten.text), "ACTNNNNGC");
}

// A genome's uncovered stretch is one run of N in its edits, however long.
TEST(ReferenceChanges, UncoveredStretchIsOneEdit) {
    const std::string genome(16569, 'A');
    ReferenceChanges changes;
    changes.keep_only({{1, 100}, {16500, 16569}});
    const std::vector<ReferenceEdit> edits = changes.edits(genome);
    ASSERT_EQ(edits.size(), 1U);
    EXPECT_EQ(edits[0].start, 100);
    EXPECT_EQ(edits[0].removed, 16399);
    EXPECT_EQ(edits[0].unknown, 16399);
    EXPECT_TRUE(edits[0].letters.empty());
}

// Random changes of every kind, with and without covered ranges (overlapping, out of order,
// touching the ends), on references holding N: the edits make the text the changes mean.
TEST(ReferenceChanges, EditsMakeTheTextOfRandomChanges) {
    std::mt19937 random(41);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        const int length = 1 + below(40);
        std::string reference;
        for (int k = 0; k < length; ++k) reference += "ACGTN"[below(5)];
        ReferenceChanges changes;
        for (int k = below(12); k > 0; --k) {
            const int position = 1 + below(length);
            switch (below(4)) {
                case 0: changes.substitute(position, "ACGTNR"[below(6)]); break;
                case 1: changes.remove(position); break;
                case 2: changes.insert_before(position + below(2), std::string(1 + below(3), "ACGTN"[below(5)])); break;
                default: changes.replace(position, reference.substr(position - 1, 1), "T"); break;
            }
        }
        if (below(2) == 0) {
            std::vector<std::pair<int, int>> covered;
            for (int k = below(4); k > 0; --k) {
                const int first = 1 + below(length);
                covered.emplace_back(first, first + below(length - first + 1));
            }
            if (covered.empty()) covered.emplace_back(0, 0);  // nothing covered
            changes.keep_only(covered);
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", reference " + reference);
        through_edits(changes, reference);
    }
}

// A VCF of the ten-base reference with the header lines htslib needs.
std::string vcf_text(const std::string& samples, const std::string& records) {
    return "##fileformat=VCFv4.2\n##contig=<ID=MT,length=10>\n##contig=<ID=chr1,length=10>\n"
           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
           "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
           "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t" +
           samples + "\n" + records;
}

// The texts of a store whose texts were not kept, made as the tree build gets them.
std::vector<std::string> streamed_texts(const DNAdata& store) {
    SequenceStream stream(store, store.GetNumSeq());
    std::vector<std::string> texts;
    for (const char* text : stream.next(store.GetNumSeq())) texts.emplace_back(text);
    return texts;
}

// Reads with `read` into a store that keeps the texts and one that keeps only edits (and names
// and counts); both must hold the same. Returns the kept samples as "header text".
template <typename Read>
std::vector<std::string> read_both_ways(const Read& read) {
    DNAdata kept, edited;
    edited.keep_texts = false;
    read(kept);
    read(edited);
    std::vector<std::string> out;
    for (int i = 0; i < kept.GetNumSeq(); ++i) out.push_back(std::string(kept.seqname[i]) + " " + kept.GetSeq(i));
    EXPECT_EQ(edited.GetNumSeq(), kept.GetNumSeq());
    if (edited.GetNumSeq() != kept.GetNumSeq()) return out;
    const std::vector<std::string> texts = streamed_texts(edited);
    for (int i = 0; i < kept.GetNumSeq(); ++i) {
        EXPECT_EQ(std::string(edited.seqname[i]) + " " + texts[i], out[i]);
        EXPECT_EQ(edited.seqlen[i], kept.seqlen[i]) << i;
        EXPECT_EQ(edited.sequnknown[i], kept.sequnknown[i]) << i;
        EXPECT_EQ(edited.seqsource[i], kept.seqsource[i]) << i;
    }
    return out;
}

std::vector<std::string> read_vcf(const std::string& path, const VcfReading& options = {}) {
    return read_both_ways([&](DNAdata& store) { read_vcf_samples(store, path, ten, options); });
}

void write_bgzf(const std::string& path, const std::string& text) {
    BGZF* file = bgzf_open(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(bgzf_write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(bgzf_close(file), 0);
}

TEST(VcfInput, CallsBecomeSequencesByTheConverterRules) {
    ScratchDir dir;
    // s1 haploid, s2 diploid, s3 missing or mixed calls, s4 another allele of a multi-allelic site.
    const std::string records =
        "MT\t2\t.\tC\tT,G\t.\tPASS\t.\tGT\t1\t0/0\t./.\t2\n"
        "MT\t4\t.\tT\tTAA\t.\tPASS\t.\tGT\t0\t1/1\t.\t0\n"
        "MT\t6\t.\tC\tA\t.\tPASS\t.\tGT\t0\t0/1\t0|1\t.\n"
        "MT\t7\t.\tGTA\tG\t.\tPASS\t.\tGT\t1\t0/0\t0/1\t.\n"
        "rCRS\t9\t.\tA\tG\t.\tPASS\t.\tGT\t0\t0\t1\t0\n";
    std::string text = vcf_text("s1\ts2\ts3\ts4", records);
    text.insert(text.find("##FORMAT"), "##contig=<ID=rCRS,length=10>\n");
    const std::vector<std::string> expected = {">s1 ATGTACGC", ">s2 ACGTAAAMGTAC", ">s3 ANGTAMGTGC", ">s4 AGGTANGTAC"};
    EXPECT_EQ(read_vcf(dir.write("calls.vcf", text)), expected);
    write_bgzf(dir.at("calls.vcf.gz"), text);
    EXPECT_EQ(read_vcf(dir.at("calls.vcf.gz")), expected);
}

TEST(VcfInput, MissingAsNMakesUnlistedPositionsN) {
    ScratchDir dir;
    const std::string path = dir.write("calls.vcf", vcf_text("s1", "MT\t2\t.\tCG\tC\t.\tPASS\t.\tGT\t1\nMT\t6\t.\tC\tA\t.\tPASS\t.\tGT\t0\n"));
    VcfReading options;
    options.missing_as_n = true;
    EXPECT_EQ(read_vcf(path, options), std::vector<std::string>{">s1 NCNNCNNNN"});
}

TEST(VcfInput, AlleleFractionDecidesWhenAsked) {
    ScratchDir dir;
    // Fractions 0.95, 0.5 and 0.05 of the ALT, a missing one (GT decides), and an indel at 0.5.
    std::string text = vcf_text("s1\ts2\ts3\ts4",
                                "MT\t2\t.\tC\tT\t.\tPASS\t.\tGT:AF\t1:0.95\t0/1:0.5\t1:0.05\t0/1:.\n"
                                "MT\t4\t.\tT\tTA\t.\tPASS\t.\tGT:AF\t0:0\t1:0.5\t0:0\t0:0\n");
    text.insert(text.find("#CHROM"), "##FORMAT=<ID=AF,Number=A,Type=Float,Description=\"Fraction\">\n");
    const std::string path = dir.write("af.vcf", text);
    VcfReading options;
    options.major_fraction = 0.9;
    EXPECT_EQ(read_vcf(path, options),
              (std::vector<std::string>{">s1 ATGTACGTAC", ">s2 AYGTACGTAC", ">s3 ACGTACGTAC", ">s4 AYGTACGTAC"}));
    EXPECT_EQ(read_vcf(path)[2], ">s3 ATGTACGTAC");  // without the option GT decides
}

TEST(VcfInput, BadInputIsOneErrorNamingFileAndRecord) {
    ScratchDir dir;
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"REF mismatch", vcf_text("s1", "MT\t3\t.\tC\tT\t.\tPASS\t.\tGT\t1\n"),
         "record 1 (MT:3): REF \"C\" does not match the reference \"rCRS\" (\"G\" at 3)"},
        {"unknown contig", vcf_text("s1", "MT\t2\t.\tC\tT\t.\tPASS\t.\tGT\t1\nchr1\t3\t.\tG\tT\t.\tPASS\t.\tGT\t1\n"),
         "record 2 (chr1:3): contig \"chr1\" is not the mitochondrial genome"},
        {"no GT", vcf_text("s1", "MT\t2\t.\tC\tT\t.\tPASS\t.\tDP\t7\n"), "record 1 (MT:2): has no GT (genotype) field"},
        {"beyond the end", vcf_text("s1", "MT\t10\t.\tCA\tC\t.\tPASS\t.\tGT\t1\n"), "record 1 (MT:10): REF \"CA\" lies beyond"},
        {"no samples", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n", "names no sample"},
        {"not a VCF", ">s1\nACGT\n", "not a VCF or BCF file"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("bad.vcf", c.text);
        try {
            read_vcf(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const KeldoError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("\"" + path + "\"", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(VcfInput, TruncatedBgzfIsRefused) {
    ScratchDir dir;
    std::string records;
    for (int k = 0; k < 4000; ++k) records += "MT\t2\t.\tC\tT\t.\tPASS\t.\tGT\t" + std::to_string(k % 2) + "\n";
    write_bgzf(dir.at("whole.vcf.gz"), vcf_text("s1", records));
    const std::string whole = read_whole_file(dir.at("whole.vcf.gz"));
    constexpr std::size_t eof_block = 28;
    for (const std::size_t kept : {whole.size() - eof_block, whole.size() / 2}) {
        const std::string path = dir.write("cut.vcf.gz", whole.substr(0, kept));
        EXPECT_THROW(
            {
                try {
                    read_vcf(path);
                } catch (const KeldoError& error) {
                    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
                    throw;
                }
            },
            KeldoError)
            << "kept " << kept << " of " << whole.size() << " bytes";
    }
}

std::vector<std::string> read_hsd(const std::string& path) {
    return read_both_ways([&](DNAdata& store) { read_hsd_samples(store, path, ten); });
}

TEST(HsdInput, ProfilesApplyWithRangeAndNotation) {
    ScratchDir dir;
    const std::string path = dir.write("p.hsd",
                                       "SampleID\tRange\tHaplogroup\tPolymorphisms\r\n"
                                       "a\t1-10\tH\t2T\t4d\t6.1GG\t6.2A\r\n"
                                       "b\t1-5;8-10 ;\t?\t3-4d\t7R\t9Y\n"
                                       "c\t1-10\tL\t2T 5C\n");
    EXPECT_EQ(read_hsd(path), (std::vector<std::string>{">a ATGACGGAGTAC", ">b ACANNTYC", ">c ATGTCCGTAC"}));
}

TEST(HsdInput, MalformedLinesNameFileLineAndSample) {
    ScratchDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"SampleID\tRange\tHaplogroup\nx\t1-10\tH\t2T\t4Q\n", "line 2 (\"x\"): variant \"4Q\" is not HaploGrep notation"},
        {"x\t1-10\tH\t11A\n", "line 1 (\"x\"): variant \"11A\" lies outside"},
        {"x\t1-20\tH\n", "line 1 (\"x\"): Range \"1-20\""},
        {"x 1-10 H 2T\n", "line 1: an HSD line holds SampleID, Range and Haplogroup"},
    };
    for (const auto& [text, message] : cases) {
        const std::string path = dir.write("bad.hsd", text);
        try {
            read_hsd(path);
            ADD_FAILURE() << message << ": no error";
        } catch (const KeldoError& error) {
            EXPECT_NE(std::string(error.what()).find("\"" + path + "\", " + message), std::string::npos) << error.what();
        }
    }
}

TEST(VariantInput, FolderReadsFastaAndVariantFilesInNameOrder) {
    ScratchDir dir;
    dir.write("b.hsd", "x\t1-10\t?\t2T\n");
    dir.write("a.fasta", ">f1\nACGT\n");
    dir.write("c.VCF", vcf_text("s1", "MT\t6\t.\tC\tA\t.\tPASS\t.\tGT\t1\n"));
    dir.write("d.fa", ">skipped\nACGT\n");
    dir.write("e.hsd", "y\t1-10\t?\t3C\n");
    const std::vector<std::string> read = read_both_ways([&](DNAdata& store) {
        EXPECT_EQ(read_mixed_directory(store, dir.path().string(), ten), 4);
    });
    EXPECT_EQ(read, (std::vector<std::string>{">f1 ACGT", ">x ATGTACGTAC", ">s1 ACGTAAGTAC", ">y ACCTACGTAC"}));
}

// Through the executable: a bad variant file ends the run with one error line, status 1, and
// leaves the files of an earlier run as they were.
TEST(VariantInputRun, BadFileReplacesNoOutput) {
    ScratchDir dir;
    dir.write(tree_file_name, "earlier run");
    const std::pair<std::string, std::string> inputs[] = {
        {"v", dir.write("bad.vcf", vcf_text("s1", "MT\t3\t.\tA\tT\t.\tPASS\t.\tGT\t1\n"))},
        {"h", dir.write("bad.hsd", "x\t1-16569\tH\t73G\t150X\n")},
    };
    for (const auto& [mode, path] : inputs) {
        const keldo_run::KeldoRun run =
            keldo_run::run_keldo(dir, {mode, path, example_files::reference, example_files::root});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_EQ(read_whole_file(dir / tree_file_name), "earlier run");
    }
}

std::string console_without_time(const std::string& out) { return out.substr(0, out.find("\nRunning time = ")); }

// Through the executable: a run of a VCF or an HSD file, whose samples the run holds as edits,
// writes the four files and the console of a run of mode f on the FASTA of their texts.
TEST(VariantInputRun, GivesTheFilesOfARunOnItsTexts) {
    const ReferenceSequence rcrs = read_reference_sequence(example_files::reference);
    auto at = [&](int position, int length) { return rcrs.text.substr(static_cast<std::size_t>(position - 1), length); };
    auto other = [](const std::string& bases) {
        std::string changed = bases;
        for (char& c : changed) c = "GTAC"[std::string("ACGT").find(c) % 4];
        return changed;
    };
    // s1: two substitutions, an insertion, a two-base substitution, a deletion of nine bases;
    // s2: a missing call and the shared substitutions; s3: no variant.
    const std::string records = "MT\t73\t.\t" + at(73, 1) + "\t" + other(at(73, 1)) + "\t.\tPASS\t.\tGT\t1\t1\t0\n" +
                                "MT\t263\t.\t" + at(263, 1) + "\t" + other(at(263, 1)) + "\t.\tPASS\t.\tGT\t1\t1\t0\n" +
                                "MT\t309\t.\t" + at(309, 1) + "\t" + at(309, 1) + "CT\t.\tPASS\t.\tGT\t1\t0\t0\n" +
                                "MT\t750\t.\t" + at(750, 2) + "\t" + other(at(750, 2)) + "\t.\tPASS\t.\tGT\t1\t0\t0\n" +
                                "MT\t8280\t.\t" + at(8280, 10) + "\t" + at(8280, 1) + "\t.\tPASS\t.\tGT\t1\t0\t0\n" +
                                "MT\t16519\t.\t" + at(16519, 1) + "\t" + other(at(16519, 1)) + "\t.\tPASS\t.\tGT\t0\t.\t0\n";
    ScratchDir dir;
    const std::string vcf = dir.write("calls.vcf",
                                      "##fileformat=VCFv4.2\n##contig=<ID=MT,length=16569>\n"
                                      "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                                      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\n" + records);
    // h2 covers the control region only: the rest is one run of N.
    const std::string hsd = dir.write("profiles.hsd",
                                      "h1\t1-16569\t?\t73G\t263G\t309.1C\t750-751d\t8281-8289d\t16519C\n"
                                      "h2\t16024-16569;1-576\t?\t73G\t16519C\n"
                                      "h3\t1-16569\t?\n");
    const std::pair<std::string, std::string> sources[] = {{"v", vcf}, {"h", hsd}};
    for (const auto& [mode, path] : sources) {
        SCOPED_TRACE(mode);
        DNAdata kept;
        if (mode == "v")
            read_vcf_samples(kept, path, rcrs);
        else
            read_hsd_samples(kept, path, rcrs);
        std::string fasta;
        for (int i = 0; i < kept.GetNumSeq(); ++i) fasta += std::string(kept.seqname[i]) + "\n" + kept.GetSeq(i) + "\n";
        ScratchDir edited_run, fasta_run;
        const std::string texts = fasta_run.write("texts.fasta", fasta);
        const keldo_run::KeldoRun edited =
            keldo_run::run_keldo(edited_run, {mode, path, example_files::reference, example_files::root});
        const keldo_run::KeldoRun plain =
            keldo_run::run_keldo(fasta_run, {"f", texts, example_files::reference, example_files::root});
        ASSERT_EQ(edited.status, 0) << edited.err;
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(console_without_time(edited.out), console_without_time(plain.out));
        for (const char* name : keldo_run::output_files)
            EXPECT_TRUE(read_whole_file(edited_run / name) == read_whole_file(fasta_run / name)) << name;
    }
}

// The sequences of a store as FASTA, wrapped at 60 columns, as the 1000 Genomes sets are.
std::string as_fasta(const DNAdata& store) {
    std::string text;
    for (int i = 0; i < store.GetNumSeq(); ++i) {
        text += std::string(store.seqname[i]) + "\n";
        const std::string sequence = store.GetSeq(i);
        for (std::size_t k = 0; k < sequence.size(); k += 60) text += sequence.substr(k, 60) + "\n";
    }
    return text;
}

std::string md5_of(const ScratchDir& dir, const std::string& text) {
    const std::string path = dir.write("set.fasta", text);
    return keldo_run::output_of("md5sum " + keldo_run::shell_quoted(path)).substr(0, 32);
}

// The FASTA sets of the shared 1000 Genomes data were derived from these two files; reading
// them must give those sets byte for byte (MD5 sums from the data's MD5SUMS).
TEST(VariantInputOn1000Genomes, GivesTheDerivedFastaSets) {
    if (!keldo_run::command_works("md5sum /dev/null")) GTEST_SKIP() << "md5sum is not installed";
    const std::string data = std::string(KELDO_SOURCE_DIR) + "/tests/data/";
    const ReferenceSequence rcrs = read_reference_sequence(example_files::reference);
    ScratchDir dir;
    DNAdata phase1;
    EXPECT_EQ(read_vcf_samples(phase1, data + "ALL.chrMT.phase1.vcf.gz", rcrs), 1074);
    EXPECT_EQ(md5_of(dir, as_fasta(phase1)), "e02d3dfbeeb3da1f0a01706ff4944903");
    DNAdata phase3;
    EXPECT_EQ(read_hsd_samples(phase3, data + "1kg-phase3-profiles.hsd.gz", rcrs), 2534);
    EXPECT_EQ(md5_of(dir, as_fasta(phase3)), "07071e394e0dcfcb5d6d91a48df4a619");

    DNAdata edited;  // both files into one store that keeps their edits: the same texts
    edited.keep_texts = false;
    read_vcf_samples(edited, data + "ALL.chrMT.phase1.vcf.gz", rcrs);
    read_hsd_samples(edited, data + "1kg-phase3-profiles.hsd.gz", rcrs);
    ASSERT_EQ(edited.sourcefiles.size(), 2U);
    EXPECT_EQ(edited.sourcefiles[0].edited->reference(), edited.sourcefiles[1].edited->reference()) << "reference held twice";
    std::vector<std::string> kept;
    for (const DNAdata* store : {&phase1, &phase3})
        for (int i = 0; i < store->GetNumSeq(); ++i) kept.emplace_back(store->GetSeq(i));
    EXPECT_TRUE(streamed_texts(edited) == kept);
}

}  // namespace
