// Unusual and broken inputs, run end to end through the real executable. Each one must give
// either a correct run or one clear error line and a non-zero exit: never a crash, a hang or
// an output file that silently misrepresents the input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"
#include "support/fasta_records.h"
#include "support/scratch_dir.h"
#include "support/random_sequences.h"

using namespace keldo;

namespace {

using keldo_run::KeldoRun;
using keldo_run::output_files;
using keldo_run::run_keldo;

using Record = FastaRecord;
using Records = std::vector<FastaRecord>;

// Three real genomes, the reference and the root.
const Records& genomes() {
    static const Records all = read_fasta_file(example_files::genomes);
    static const Records three(all.begin(), all.begin() + 3);
    return three;
}
const Record& reference() {
    static const Record r = read_fasta_file(example_files::reference).at(0);
    return r;
}
const Record& root() {
    static const Record r = read_fasta_file(example_files::root).at(0);
    return r;
}

std::string random_letters(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    return random_sequence(random, count);
}

Records concat(std::vector<Records> parts) {
    Records all;
    for (const Records& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Records alignment_records(const std::string& text) { return parse_fasta_text(text); }

// What no golden file can hide: one record per input sequence, named by its index, all of
// one length, each holding exactly its input sequence once the gaps are taken out.
void expect_faithful_alignment(const ScratchDir& dir, const Records& input) {
    const Records aligned = alignment_records(read_whole_file(dir.at("KELDO_Alignment.txt")));
    ASSERT_EQ(aligned.size(), input.size());
    for (size_t k = 0; k < aligned.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(aligned[k].name, ">" + std::to_string(k));
        EXPECT_EQ(aligned[k].text.size(), aligned[0].text.size());
        const std::string letters = without_gaps(aligned[k].text);
        EXPECT_TRUE(letters == input[k].text) << letters.size() << " letters, input " << input[k].text.size();
    }
}

TEST(BadInputs, UnusualSequencesRunThroughFaithfully) {
    const Records real = genomes();
    const Records ends = {reference(), root()};
    Records short_ones;
    for (int k = 1; k <= 7; ++k) short_ones.push_back({">len" + std::to_string(k), std::string("GATCACA").substr(0, k)});
    Records many;  // the most a run holds: 1,998 samples, the reference and the root
    for (int k = 0; k < 1998; ++k) {
        std::string letters = reference().text.substr(0, 60);
        letters[k % 60] = "ACGT"[(k / 60) % 4];
        many.push_back({">m" + std::to_string(k), letters});
    }
    many.push_back({">ref", reference().text.substr(0, 60)});
    many.push_back({">root", root().text.substr(0, 60)});
    // Lower case is read as upper case; the first 2,500 letters keep the case cheap.
    Records lowered = concat({real, ends});
    for (Record& r : lowered) r.text = lower_case(r.text.substr(0, 2500));

    const struct {
        const char* what;
        Records samples;        // written to samples.fasta
        bool with_ends;         // reference and root files given after the samples
        Records ends;           // their records (reference, root)
        std::string line_end;
        std::string warning;    // what stderr must hold (empty: nothing)
    } cases[] = {
        // The unrelated and the unknown genome find no anchors, so they are aligned as a
        // whole against the combined root; 5,000 letters take that path at a fraction of the
        // cost of a full genome.
        // Fragments are kept, and named in a warning.
        {"sequences of 1 to 7 letters among real genomes", concat({short_ones, real}), true, ends, "\n",
         "under half the reference's"},
        {"only sequences of 1 to 7 letters", short_ones, false, {}, "\n", "under half the reference's"},
        {"an unrelated genome among real ones", concat({{real[0]}, {{">random", random_letters(5000, 11)}}, {real[1]}}), true,
         ends, "\n", "under half the reference's"},
        {"a genome of N only among real ones", concat({{real[0]}, {{">unknown", std::string(5000, 'N')}}, {real[2]}}), true,
         ends, "\n", "5000 of them N"},
        {"lower-case genomes, reference and root", Records(lowered.begin(), lowered.end() - 2), true,
         Records(lowered.end() - 2, lowered.end()), "\n", ""},
        {"a lower-case stretch among upper-case genomes", concat({{real[0]}, {{">soft", lower_case(real[1].text.substr(0, 2000))}}}),
         true, ends, "\n", "under half the reference's"},
        {"CR LF line ends", real, true, ends, "\r\n", ""},
        // Names are made unique only for the exchange files: a plain run says nothing of them.
        {"one name for two genomes", concat({{{">same", real[0].text}}, {{">same", real[1].text}}}), true, ends, "\n", ""},
        {"2,000 sequences", many, false, {}, "\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("samples.fasta", fasta_text(c.samples, c.line_end));
        std::vector<std::string> args = {"f", "samples.fasta"};
        Records input = c.samples;
        if (c.with_ends) {
            dir.write("reference.fasta", fasta_text({c.ends[0]}, c.line_end));
            dir.write("root.fasta", fasta_text({c.ends[1]}, c.line_end));
            args.insert(args.end(), {"reference.fasta", "root.fasta"});
            input = concat({input, c.ends});
        }
        for (Record& r : input) r.text = upper_case(r.text);  // the reader folds case
        KeldoRun run = run_keldo(dir, args);
        if (run.status != 0) {
            ADD_FAILURE() << "status " << run.status << ": " << run.err;
            continue;
        }
        const std::string count_line = "\n" + std::to_string(input.size()) + " sequences read.\n";
        EXPECT_EQ(run.out.substr(0, count_line.size()), count_line);
        EXPECT_NE(run.out.find("\nRunning time = "), std::string::npos);
        if (c.warning.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        for (const char* name : output_files) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
        expect_faithful_alignment(dir, input);
    }
}

std::string garbage(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    return bytes;
}

TEST(BadInputs, BrokenInputsAndOutputsGiveOneClearError) {
    const std::string real = fasta_text(genomes());
    const std::string ends_reference = fasta_text({reference()});
    const std::string ends_root = fasta_text({root()});
    std::vector<std::string> nobody;
    const bool can_drop_root = keldo_run::ordinary_user_launcher(nobody);
    using std::filesystem::perms;

    const struct {
        const char* what;
        std::function<void(const ScratchDir&)> prepare;  // besides writing samples.fasta
        std::string samples;
        bool as_ordinary_user;
        bool possible;        // false: this machine cannot set the case up
        std::string message;  // the start of the one error line, the last line on stderr
        bool outputs_absent;  // failures found while reading leave no output files behind
    } cases[] = {
        {"binary garbage", {}, "\x7f" "ELF" + garbage(4000, 1), false, true,
         "keldo: error: \"samples.fasta\": a binary file, not FASTA text", true},
        {"header-only sample among real ones", {}, real + ">only\n", false, true,
         "keldo: error: \"samples.fasta\": sequence " + std::to_string(genomes().size()) +
             " \">only\" is empty: no letter follows its header (line " +
             std::to_string(std::count(real.begin(), real.end(), '\n') + 1) + "); remove the record or add its sequence",
         true},
        {"binary garbage after a header", {}, ">junk\n" + garbage(4000, 2) + "\n" + real, false, true,
         "keldo: error: \"samples.fasta\": sequence 0 \">junk\" holds '", true},
        {"working directory not writable", [](const ScratchDir& d) { std::filesystem::permissions(d.path(), perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec); },
         real, true, can_drop_root, "keldo: error: cannot write into the folder \".\": Permission denied", true},
        {"tree file name taken by a directory", [](const ScratchDir& d) { std::filesystem::create_directory(d.path() / "KELDO_tree.txt"); },
         real, false, true, "keldo: error: cannot create \"KELDO_tree.txt\": Is a directory", false},
    };
    std::string not_run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.possible) {
            not_run += std::string(not_run.empty() ? "" : ", ") + "\"" + c.what + "\"";
            continue;
        }
        ScratchDir dir;
        std::filesystem::permissions(dir.path(), perms::all);
        dir.write("samples.fasta", c.samples);
        dir.write("reference.fasta", ends_reference);
        dir.write("root.fasta", ends_root);
        if (c.prepare) c.prepare(dir);
        KeldoRun run = run_keldo(dir, {"f", "samples.fasta", "reference.fasta", "root.fasta"},
                                 c.as_ordinary_user ? nobody : std::vector<std::string>{});
        EXPECT_EQ(run.status, 1);
        // Warnings (of lower-case letters) may come first; the error is one line, the last.
        const size_t last_line = run.err.rfind('\n', run.err.size() >= 2 ? run.err.size() - 2 : 0);
        const std::string error = run.err.substr(last_line == std::string::npos ? 0 : last_line + 1);
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << run.err;
        EXPECT_TRUE(!error.empty() && error.back() == '\n') << run.err;
        EXPECT_EQ(run.err.find("keldo: error: "), run.err.size() - error.size()) << run.err;
        if (c.outputs_absent) {
            for (const char* name : output_files) EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
        }
    }
    // The other cases ran; the test reports itself skipped so that the missing ones show.
    if (!not_run.empty())
        GTEST_SKIP() << "not run here: " << not_run << " (running as root, and keldo cannot be run as an ordinary user)";
}

}  // namespace
