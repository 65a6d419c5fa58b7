#include "driver/driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/added_outputs.h"
#include "driver/command_line.h"
#include "driver/early_checks.h"
#include "driver/pipeline.h"
#include "driver/progress_line.h"
#include "formats/sample_names.h"
#include "driver/optimize_stage.h"
#include "driver/unanchored_warning.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/staged_files.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "sequences/dna_data.h"
#include "sequences/partial_sequences.h"
#include "tree/familytree.h"

namespace keldo {

namespace {

const char usage[] = "[options] <mode> <source> [<reference file> <root file>]";

const char description[] =
    "Builds a mutation tree of human mitochondrial genomes and writes KELDO_tree.txt,\n"
    "KELDO_dendrogram.txt, KELDO_loci.txt and KELDO_Alignment.txt.\n"
    "\n"
    "Arguments:\n"
    "  <mode>            f: <source> is one FASTA file; d: <source> is a directory, and its\n"
    "                    *.fasta files are read in byte order of their names; v: <source> is a\n"
    "                    VCF or BCF file (plain, gzip or bgzip); h: <source> is a HaploGrep HSD\n"
    "                    file. v and h apply each sample's variants to the reference file\n"
    "  <source>          the FASTA file, the directory, or the variant file\n"
    "  <reference file>  a FASTA file holding the reference sequence (rCRS)\n"
    "  <root file>       a FASTA file holding the root sequence (for example RSRS)\n"
    "Without the last two, the last two sequences of <source> are the reference and the root.\n";

// The options of keldo; a feature adds its row here and reads it in settings_from().
std::vector<OptionSpec> keldo_options() {
    std::vector<OptionSpec> rows = {
        {'o', "out-dir", "DIR", "write the output files into DIR (created when missing)"},
        {'q', "quiet", nullptr, "no per-sequence lines, progress or warnings; errors are still shown"},
        threads_option(),
        alignment_files_option(),
        {'\0', "missing-as-n", nullptr, "mode v: positions no VCF record lists read N, not the reference's base"},
        {'\0', "major-fraction", "F", "mode v: a FORMAT AF/HF of at least F (0.5 < F <= 1) calls the ALT, between 1-F and F an IUPAC code"},
    };
    for (const OptionSpec& row : added_output_options(false)) rows.push_back(row);
    for (const OptionSpec& row : optimize_options()) rows.push_back(row);
    return rows;
}

struct Settings {
    InputPaths input;
    VcfReading vcf;
    std::string out_dir;  // "" for the working directory
    bool quiet = false;
    bool alignment_files = true;  // the loci table and the aligned FASTA file
    ExportSelection added;  // files written besides the four
    OptimizeRequest optimize;
    int threads = default_thread_count();
};

// A folder's name as a title: "samples" for "data/samples/" as for "data/samples".
std::string folder_title(const std::string& dir) {
    std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    return path.filename().string();
}

// The value of --major-fraction: a number above 0.5, at most 1.
double major_fraction(const std::string& text) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !(value > 0.5 && value <= 1))
        throw UsageError("option \"--major-fraction\" needs a number above 0.5 and at most 1, not " + keldo::quoted(text));
    return value;
}

Settings settings_from(const CommandLine& line) {
    const auto& args = line.arguments;
    if (args.empty() && line.options.empty()) throw UsageError("");
    if (args.size() != 2 && args.size() != 4)
        throw UsageError(std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s") +
                         " given; keldo takes <mode> <source>, or <mode> <source> <reference file> <root file>");
    if (args[0] != "d" && args[0] != "f" && args[0] != "v" && args[0] != "h")
        throw UsageError("mode " + keldo::quoted(args[0]) + " is none of d (a directory), f (a FASTA file), v (a VCF or BCF file) and h (an HSD file)" +
                         (args[0].size() == 1 && std::string("DFVH").find(args[0][0]) != std::string::npos ? "; modes are lower case" : ""));
    if ((args[0] == "v" || args[0] == "h") && args.size() != 4)
        throw UsageError("mode " + args[0] + " applies the variants of <source> to the reference: give <reference file> and <root file>");
    Settings settings;
    settings.input = {args[0], args[1], args.size() == 4 ? args[2] : "", args.size() == 4 ? args[3] : ""};
    settings.vcf.missing_as_n = line.has("missing-as-n");
    if (line.has("major-fraction")) settings.vcf.major_fraction = major_fraction(line.value("major-fraction"));
    settings.out_dir = line.value("out-dir");
    if (line.has("out-dir") && settings.out_dir.empty()) throw UsageError("option \"--out-dir\" needs a folder name");
    settings.quiet = line.has("quiet");
    settings.alignment_files = !line.has("no-alignment-files");
    settings.added = added_outputs_from(line);
    // In mode d the samples come from a folder, however many files it holds: the pictures
    // are titled by it, not by the one file it may hold.
    if (settings.input.mode == "d") settings.added.picture_title = folder_title(settings.input.source);
    settings.optimize = optimize_request_from(line, settings.added.shows_tree());
    if (line.has("threads")) settings.threads = thread_count_from(line.value("threads"));
    return settings;
}

// Waits for Enter when a person started keldo from a console window that would otherwise
// close at once; a script or pipe on stdin is never waited for.
void wait_for_enter_on_terminal() {
    if (!isatty(STDIN_FILENO)) return;
    std::fputs("\nPress Enter to close.", stderr);
    std::fflush(stderr);
    std::getchar();
}

int run(const Settings& settings) {
    set_warnings_quiet(settings.quiet);
    prepare_output_folder(settings.out_dir);
    check_folder_writable(settings.out_dir);
    auto input = std::make_unique<DNAdata>();
    // The samples' texts are read once to check them and again, a batch at a time, to place
    // them: memory holds the tree and the names, not every genome.
    input->keep_texts = false;
    read_input(*input, settings.input, settings.vcf);
    const int n = input->GetNumSeq();
    // Names are made (and duplicates reported) only for the files that show them.
    std::vector<RunSample> samples = settings.added.any() ? samples_from_store(*input) : std::vector<RunSample>{};
    if (settings.added.any())
        check_reference_for_selection(settings.added, static_cast<std::size_t>(input->seqlen[n - 2]), samples[n - 2].name);
    warn_short_or_masked(*input, n - 2);
    std::printf("\n%d sequences read.\n", n);

    auto tree = std::make_unique<familytree>();
    const std::time_t start = std::time(nullptr);
    std::vector<std::string> alignment_flags(static_cast<std::size_t>(n));  // for KELDO_quality.tsv
    {
        ProgressLine progress(n, stderr);
        const bool show_progress = progress_wanted(settings.quiet);
        StoreFeed feed(*input);
        build_tree(*tree, feed, [&](int inserted, int, int index) {
            if (!settings.quiet) std::printf("\nSequence %d is inserted", index);
            alignment_flags[index] = warn_if_unanchored(*tree, *input, index, feed.text(index));
            if (show_progress) progress.update(inserted);
        }, settings.threads);
    }
    std::vector<OutputFileWriter> writers = run_file_writers(*tree, settings.alignment_files);
    // The added files describe the optimised tree unless --no-optimize; the four stay as built.
    const OptimizedRun optimized = add_optimized_tree_writer(writers, *tree, settings.optimize);
    const auto exports =
        add_output_writers(writers, *tree, optimized, std::move(samples), settings.added, settings.optimize.min_support);
    if (exports) exports->alignment_flags = std::move(alignment_flags);  // read when the files are written
    // The added files share lazily computed profiles and haplogroups: they are written one
    // after the other; the four files of the run alone are written in parallel.
    const bool only_run_files = !settings.added.any() && !settings.optimize.wanted;
    write_run_files(writers, settings.out_dir, only_run_files ? settings.threads : 1);
    report_added_outputs(exports.get(), settings.quiet);
    const std::time_t end = std::time(nullptr);
    std::printf("\nRunning time = %ld seconds", static_cast<long>(end - start));

    if (std::fflush(stdout) != 0) throw KeldoError(std::string("cannot write to standard output: ") + std::strerror(errno));
    wait_for_enter_on_terminal();
    return 0;
}

}  // namespace

int keldo_main(int argc, char** argv) {
    const ProgramSpec keldo{"keldo", usage, description, keldo_options(),
                            [](const CommandLine& line) { return run(settings_from(line)); }};
    return run_program(keldo, argc, argv);
}

}  // namespace keldo
