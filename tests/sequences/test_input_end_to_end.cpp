// The FASTA input rules end to end, through the real executable: inputs that differ only in
// form (letter case, line ends, gaps, gzip, a directory) give the same four files; fragments
// and masked reads are named in warnings; broken inputs give one error line and no outputs.
// For every input accepted, the tree file written reads back and re-exports the four files
// byte for byte: the tree file can carry everything the reader lets through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/example_files.h"
#include "support/keldo_run.h"
#include "platform/error.h"
#include "support/gzip_file.h"
#include "support/scratch_dir.h"
#include "support/fasta_records.h"
#include "driver/keldo_tree.h"

using namespace keldo;

namespace {

using keldo_run::KeldoRun;
using keldo_run::output_files;
using keldo_run::run_keldo;
using Records = std::vector<FastaRecord>;

struct Inputs {
    Records samples, reference, root;
};

const Inputs& three_genomes() {
    static const Inputs inputs = [] {
        const Records all = read_fasta_file(example_files::genomes);
        return Inputs{Records(all.begin(), all.begin() + 3), read_fasta_file(example_files::reference), read_fasta_file(example_files::root)};
    }();
    return inputs;
}

Records transformed(Records records, const std::function<std::string(const std::string&)>& change) {
    for (FastaRecord& r : records) r.text = change(r.text);
    return records;
}

std::string with_gaps(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) out += (k % 37 == 0 ? "--" : "") + std::string(1, text[k]);
    return out;
}

// stdout without its last line, the running time.
std::string console_without_time(const std::string& out) { return out.substr(0, out.find("\nRunning time = ")); }

// Writes samples.fasta, reference.fasta and root.fasta (by `write`) and runs keldo on them.
using Writer = std::function<void(const ScratchDir&, const std::string& name, const std::string& bytes)>;
void plain(const ScratchDir& dir, const std::string& name, const std::string& bytes) { dir.write(name, bytes); }
void gzipped(const ScratchDir& dir, const std::string& name, const std::string& bytes) { write_gzip_file(dir.at(name), bytes); }

KeldoRun run_on(const ScratchDir& dir, const Inputs& in, const std::string& line_end = "\n", const Writer& write = plain) {
    write(dir, "samples.fasta", fasta_text(in.samples, line_end));
    write(dir, "reference.fasta", fasta_text(in.reference, line_end));
    write(dir, "root.fasta", fasta_text(in.root, line_end));
    return run_keldo(dir, {"f", "samples.fasta", "reference.fasta", "root.fasta"});
}

// The tree file written by a run, loaded the way keldo-tree loads it, writes the four files
// of the run again byte for byte.
void expect_tree_file_round_trip(const ScratchDir& dir) {
    const std::string again = dir.at("again");
    export_tree_files(dir.at("KELDO_tree.txt").c_str(), again.c_str());
    for (const char* name : output_files)
        EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(again + "/" + name)) << name << " differs after the round trip";
}

TEST(InputEndToEnd, InputsThatDifferInFormOnlyGiveTheSameFiles) {
    const Inputs& genomes = three_genomes();
    ScratchDir baseline;
    const KeldoRun expected = run_on(baseline, genomes);
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(expected.err, "");
    expect_tree_file_round_trip(baseline);

    const Inputs lower{transformed(genomes.samples, lower_case), transformed(genomes.reference, lower_case),
                       transformed(genomes.root, lower_case)};
    const Inputs gapped{transformed(genomes.samples, with_gaps), genomes.reference, genomes.root};
    const std::string gapped_text = fasta_text(gapped.samples);
    const auto gap_count = std::count(gapped_text.begin(), gapped_text.end(), '-');
    const struct {
        const char* what;
        std::function<KeldoRun(const ScratchDir&)> run;
        std::string warning;  // the whole of stderr
    } cases[] = {
        {"lower case", [&](const ScratchDir& d) { return run_on(d, lower); }, ""},
        {"CR CR LF line ends", [&](const ScratchDir& d) { return run_on(d, genomes, "\r\r\n"); }, ""},
        {"CR line ends", [&](const ScratchDir& d) { return run_on(d, genomes, "\r"); }, ""},
        {"gaps of an aligned FASTA", [&](const ScratchDir& d) { return run_on(d, gapped); },
         "keldo: warning: \"samples.fasta\": " + std::to_string(gap_count) +
             " gap characters '-' removed from its sequences; keldo aligns the letters itself\n"},
        {"gzip in f mode", [&](const ScratchDir& d) { return run_on(d, genomes, "\n", gzipped); }, ""},
        // The reference and the root read last, from the source itself, are placed first and last.
        {"reference and root as the last records of the source",
         [&](const ScratchDir& d) {
             d.write("all.fasta", fasta_text(genomes.samples) + fasta_text(genomes.reference) + fasta_text(genomes.root));
             return run_keldo(d, {"f", "all.fasta"});
         },
         ""},
        {"the same in gzip",
         [&](const ScratchDir& d) {
             write_gzip_file(d.at("all.fasta.gz"), fasta_text(genomes.samples) + fasta_text(genomes.reference) + fasta_text(genomes.root));
             return run_keldo(d, {"f", "all.fasta.gz"});
         },
         ""},
        // A pipe reads once: its sequences are kept rather than read again.
        {"source through a pipe",
         [&](const ScratchDir& d) {
             d.write("samples.txt", fasta_text(genomes.samples));
             plain(d, "reference.fasta", fasta_text(genomes.reference));
             plain(d, "root.fasta", fasta_text(genomes.root));
             return keldo_run::run_shell(d, "mkfifo pipe && { cat samples.txt >pipe & } && " +
                                                keldo_run::program_command(KELDO_BINARY, {"f", "pipe", "reference.fasta", "root.fasta"}) +
                                                " </dev/null");
         },
         ""},
        {"d mode with .fasta and .fasta.gz files",
         [&](const ScratchDir& d) {
             std::filesystem::create_directory(d.path() / "in");
             d.write("in/1.fasta", fasta_text({genomes.samples[0]}));
             write_gzip_file(d.at("in/2.fasta.gz"), fasta_text({genomes.samples[1]}));
             d.write("in/3.FASTA", fasta_text({genomes.samples[2]}));
             d.write("in/extra.fa", fasta_text({genomes.samples[2]}));
             write_gzip_file(d.at("reference.fasta.gz"), fasta_text(genomes.reference));
             d.write("root.fasta", fasta_text(genomes.root));
             return run_keldo(d, {"d", "in", "reference.fasta.gz", "root.fasta"});
         },
         "keldo: warning: directory \"in\": 1 FASTA-looking file skipped (such as \"extra.fa\"): only names ending in .fasta "
         "or .fasta.gz are read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const KeldoRun run = c.run(dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.warning);
        EXPECT_EQ(console_without_time(run.out), console_without_time(expected.out));
        for (const char* name : output_files)
            EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(baseline.at(name))) << name << " differs";
    }
}

// A tree file compressed with gzip loads as the plain one; damaged gzip data are named as such.
TEST(InputEndToEnd, TreeFileReadsThroughGzip) {
    ScratchDir dir;
    ASSERT_EQ(run_on(dir, three_genomes()).status, 0);
    const std::string tree = read_whole_file(dir.at("KELDO_tree.txt"));
    write_gzip_file(dir.at("tree.gz"), tree);
    export_tree_files(dir.at("tree.gz").c_str(), dir.at("from-gzip").c_str());
    for (const char* name : output_files)
        EXPECT_TRUE(read_whole_file(dir.at(name)) == read_whole_file(dir.at("from-gzip") + "/" + name)) << name;
    const std::string whole = read_whole_file(dir.at("tree.gz"));
    const std::string cut = dir.write("cut.gz", whole.substr(0, whole.size() / 2));
    try {
        export_tree_files(cut.c_str(), dir.at("from-cut").c_str());
        ADD_FAILURE() << "a cut gzip tree file was read";
    } catch (const KeldoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + cut + "\": the gzip data end early; the file is cut short (an interrupted download or copy?)");
    }
}

TEST(InputEndToEnd, FragmentsAndMaskedReadsAreKeptAndNamed) {
    Inputs in = three_genomes();
    std::string masked = in.samples[1].text;
    std::fill(masked.begin() + 1000, masked.begin() + 10000, 'N');
    in.samples.push_back({">fragment", in.samples[0].text.substr(16000, 40)});
    in.samples.push_back({">masked", masked});
    ScratchDir dir;
    const KeldoRun run = run_on(dir, in);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string tail = "; it is placed like a whole genome, its missing part read as unknown\n";
    EXPECT_EQ(run.err, "keldo: warning: \"samples.fasta\": sequence 3 \">fragment\" holds 40 letters, under half the "
                       "reference's 16569" + tail +
                       "keldo: warning: \"samples.fasta\": sequence 4 \">masked\" holds " + std::to_string(masked.size()) +
                       " letters, " + std::to_string(std::count(masked.begin(), masked.end(), 'N')) + " of them N" + tail);
    expect_tree_file_round_trip(dir);
}

TEST(InputEndToEnd, BrokenInputsGiveOneErrorLineAndNoFiles) {
    const Inputs& genomes = three_genomes();
    const std::string samples = fasta_text(genomes.samples);
    auto with_byte = [&](const std::string& byte) {
        std::string text = samples;
        text.insert(text.find('\n', text.find('\n') + 1) + 11, byte);  // line 3, column 11
        return text;
    };
    const std::string first = genomes.samples[0].name;
    // A fault in the last record, after good ones: the run stops before any file is written.
    const std::size_t fault_at = samples.find('\n', samples.find('\n', samples.find(genomes.samples[2].name)) + 1) + 11;
    const std::string faulty_last = samples.substr(0, fault_at) + "7" + samples.substr(fault_at);
    const auto fault_at_offset = static_cast<std::ptrdiff_t>(fault_at);
    const std::string last_line = std::to_string(std::count(samples.begin(), samples.begin() + fault_at_offset, '\n') + 1);
    const std::string last_fault = "\"samples.fasta\": sequence 2 \"" + genomes.samples[2].name + "\" holds '7' at line " +
                                   last_line + ", column 11: a sequence holds only letters";
    const struct {
        const char* what;
        std::function<void(const ScratchDir&)> prepare;
        std::vector<std::string> args;
        std::string error;  // the start of the one line on stderr
    } cases[] = {
        {"folder of .fa files", [&](const ScratchDir& d) { std::filesystem::create_directory(d.path() / "in"); d.write("in/a.fa", samples); },
         {"d", "in"},
         "directory \"in\" yields no sequence: no file named *.fasta or *.fasta.gz; 1 FASTA-looking file skipped (such as "
         "\"a.fa\"): only names ending in .fasta or .fasta.gz are read"},
        {"empty folder", [](const ScratchDir& d) { std::filesystem::create_directory(d.path() / "in"); }, {"d", "in"},
         "directory \"in\" yields no sequence: no file named *.fasta or *.fasta.gz"},
        {"corrupt gzip", [&](const ScratchDir& d) { d.write("samples.fasta", "\x1f\x8b\x08" + samples); }, {},
         "\"samples.fasta\": corrupt gzip data ("},
        {"binary file", [](const ScratchDir& d) { d.write("samples.fasta", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)); }, {},
         "\"samples.fasta\": a binary file, not FASTA text"},
        {"digit", [&](const ScratchDir& d) { d.write("samples.fasta", with_byte("7")); }, {},
         "\"samples.fasta\": sequence 0 \"" + first + "\" holds '7' at line 3, column 11: a sequence holds only letters (A-Z: "
         "bases and IUPAC codes), '-', spaces and line ends; digits belong to other formats (GenBank, EMBL), not FASTA"},
        {"tree-file delimiter", [&](const ScratchDir& d) { d.write("samples.fasta", with_byte(":")); }, {},
         "\"samples.fasta\": sequence 0 \"" + first + "\" holds ':' at line 3, column 11: a sequence holds only letters (A-Z: "
         "bases and IUPAC codes), '-', spaces and line ends"},
        {"bad record after good ones", [&](const ScratchDir& d) { d.write("samples.fasta", faulty_last); }, {}, last_fault},
        {"bad record after good ones, gzip", [&](const ScratchDir& d) { write_gzip_file(d.at("samples.fasta"), faulty_last); }, {},
         last_fault},
        {"control byte", [&](const ScratchDir& d) { d.write("samples.fasta", with_byte("\x1b")); }, {},
         "\"samples.fasta\": sequence 0 \"" + first + "\" holds '\\x1b' at line 3, column 11: a sequence holds only letters "
         "(A-Z: bases and IUPAC codes), '-', spaces and line ends"},
        {"byte above 127", [&](const ScratchDir& d) { d.write("samples.fasta", with_byte("\xc3\xa9")); }, {},
         "\"samples.fasta\": sequence 0 \"" + first + "\" holds '\\xc3' at line 3, column 11: a sequence holds only letters "
         "(A-Z: bases and IUPAC codes), '-', spaces and line ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("reference.fasta", fasta_text(genomes.reference));
        dir.write("root.fasta", fasta_text(genomes.root));
        c.prepare(dir);
        std::vector<std::string> args = c.args.empty() ? std::vector<std::string>{"f", "samples.fasta"} : c.args;
        args.insert(args.end(), {"reference.fasta", "root.fasta"});
        const KeldoRun run = run_keldo(dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("keldo: error: " + c.error, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        for (const char* name : output_files) EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
    }
}

// Every input accepted writes a tree file that reads back into the same four files: the
// bundled example, awkward real files (CR LF, lower case, IUPAC codes, N runs, no final line
// end) and random inputs in every accepted form.
TEST(InputEndToEnd, TreeFileOfEveryAcceptedInputReadsBack) {
    const Inputs& genomes = three_genomes();
    std::vector<Inputs> inputs = {{read_fasta_file(example_files::genomes), genomes.reference, genomes.root}};
    Records awkward;
    for (const char* file : {"ANI152_crlf_Nruns.fasta", "L3i2_lowercase_iupac_nofinalnewline.fasta", "H100_lowercase.fasta",
                             "test3_Nruns_iupac.fasta", "H100_masked_3000_13000.fasta"}) {
        const Records records = read_fasta_file(std::string(KELDO_SOURCE_DIR) + "/tests/data/" + file);
        awkward.insert(awkward.end(), records.begin(), records.end());
    }
    inputs.push_back({awkward, genomes.reference, genomes.root});
    std::mt19937 random(20261216);
    for (int round = 0; round < 4; ++round) {
        Records samples;
        for (int k = 0; k < 5; ++k) {
            std::string text = genomes.samples[k % 3].text;
            for (int edit = 0; edit < 40; ++edit) {
                const std::size_t at = random() % text.size();
                const char letter = "ACGTNRYKMSWBDHVacgtn"[random() % 20];
                switch (random() % 3) {
                    case 0: text[at] = letter; break;
                    case 1: text.insert(at, std::string(1 + random() % 12, letter)); break;
                    default: text.erase(at, 1 + random() % 12); break;
                }
            }
            if (random() % 4 == 0) text = text.substr(random() % 8000, 50 + random() % 4000);  // a fragment
            samples.push_back({">r" + std::to_string(k), text});
        }
        inputs.push_back({samples, genomes.reference, genomes.root});
    }
    const char* const line_ends[] = {"\n", "\r\n", "\r", "\r\r\n"};
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE("input set " + std::to_string(k));
        ScratchDir dir;
        const KeldoRun run = run_on(dir, inputs[k], line_ends[k % 4]);
        ASSERT_EQ(run.status, 0) << run.err;
        expect_tree_file_round_trip(dir);
    }
}

}  // namespace
