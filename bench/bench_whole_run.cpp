// Runs the whole of keldo's work on real data through the library, stage by stage in the
// order of the program's driver, and reports where the time goes:
//
//   bench_whole_run [--out DIR] <mode> <source> [<reference file> <root file>]
//
// The arguments after the options are keldo's own. The four output files are written into
// DIR (made if missing; default: a fresh temporary folder, named in the report); they are the files keldo
// writes for the same input. Reported: wall and processor time of reading, alignment (the
// merge into the combined root), placement, re-rooting with counting and each output file;
// the peak memory of the process; and the time per inserted genome as the tree grows.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "tree/placement.h"

namespace {

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double wall_now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

long peak_memory_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Stage {
    std::string name;
    double wall = 0;
    double cpu = 0;
};

// Sums the wall and processor time of the code it brackets into a stage.
class StageTimer {
public:
    explicit StageTimer(Stage& stage) : stage(stage), wall(wall_now()), cpu(cpu_now()) {}
    ~StageTimer() {
        stage.wall += wall_now() - wall;
        stage.cpu += cpu_now() - cpu;
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    Stage& stage;
    double wall;
    double cpu;
};

// The driver's reading: the source by mode, then the reference and root files.
void read_input(DNAdata& store, const char* mode, const char* source, const char* reference, const char* root) {
    if (std::strcmp(mode, "d") == 0)
        store.SequenceDirectoryOpen(source);
    else if (std::strcmp(mode, "f") == 0)
        store.SequenceFileOpen(source);
    else
        throw KeldoError(std::string("mode ") + mode + " is neither d nor f");
    if (reference != nullptr) {
        if (store.SequenceFileOpen(reference) != 1) throw KeldoError("the reference file must hold one sequence");
        if (store.SequenceFileOpen(root) != 1) throw KeldoError("the root file must hold one sequence");
    }
}

// Mean processor time per genome over the insertions first..last (1-based, the first
// genome of the run being insertion 0), clipped to those that happened.
void report_window(const std::vector<double>& per_genome, int first, int last) {
    const int available = static_cast<int>(per_genome.size()) - 1;
    if (first > available) return;
    last = std::min(last, available);
    double sum = 0;
    for (int k = first; k <= last; ++k) sum += per_genome[static_cast<std::size_t>(k)];
    std::printf("  genomes %4d-%4d: %7.3f ms per genome\n", first, last, 1e3 * sum / (last - first + 1));
}

int run(int argc, char** argv) {
    std::string out_dir;
    int arg = 1;
    if (argc > 2 && std::strcmp(argv[1], "--out") == 0) {
        out_dir = argv[2];
        arg = 3;
        mkdir(out_dir.c_str(), 0777);  // an existing folder is fine; writing reports failures
    }
    const int rest = argc - arg;
    if (rest != 2 && rest != 4) {
        std::fprintf(stderr, "usage: %s [--out DIR] <mode> <source> [<reference file> <root file>]\n", argv[0]);
        return 2;
    }
    if (out_dir.empty()) {
        char pattern[] = "/tmp/keldo-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw KeldoError("cannot make a temporary folder");
        out_dir = pattern;
    }
    auto path = [&](const char* name) { return out_dir + "/" + name; };

    Stage reading{"reading"}, alignment{"alignment"}, placement{"placement"}, rooting{"re-rooting + counting"},
        tree_file{"output KELDO_tree.txt"}, dendrogram{"output KELDO_dendrogram.txt"},
        exporting{"export of the aligned sequences"}, loci{"output KELDO_loci.txt"},
        alignment_file{"output KELDO_Alignment.txt"};
    const double run_wall = wall_now(), run_cpu = cpu_now();

    auto input = std::make_unique<DNAdata>();
    auto output = std::make_unique<DNAdata>();
    auto tree = std::make_unique<familytree>();
    {
        StageTimer timer(reading);
        read_input(*input, argv[arg], argv[arg + 1], rest == 4 ? argv[arg + 2] : nullptr,
                   rest == 4 ? argv[arg + 3] : nullptr);
    }
    const int n = input->GetNumSeq();
    if (n < 2) throw KeldoError("at least two sequences are needed");

    // The driver's order: the reference, the samples in input order, the root.
    std::vector<int> order{n - 2};
    for (int i = 0; i < n - 2; ++i) order.push_back(i);
    order.push_back(n - 1);

    tree->Is_human_mtdna();
    std::vector<double> per_genome;  // processor time of each insertion
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int index = order[k];
        const char* text = input->GetSeq(index);
        const double start = cpu_now();
        if (k == 0) {
            StageTimer timer(placement);
            tree->add_tree(text, index);  // the first sequence starts the frame and the tree
            std::printf("\n");
        } else {
            // add_tree without its console line: the merge, then the placement.
            {
                StageTimer timer(alignment);
                tree->InputNewSequence(text);
            }
            StageTimer timer(placement);
            place_merged_sequence(*tree, index);
            ++tree->nseq;
        }
        per_genome.push_back(cpu_now() - start);
    }
    {
        StageTimer timer(rooting);
        tree->SetCRS(n - 2);
        tree->SetRoot(n - 1);
        tree->count_all_nodes();
    }
    {
        StageTimer timer(tree_file);
        tree->save_tree(path("KELDO_tree.txt").c_str());
    }
    {
        StageTimer timer(dendrogram);
        tree->print_tree_to_file(path("KELDO_dendrogram.txt").c_str());
    }
    {
        StageTimer timer(exporting);
        tree->SaveAlignedSeq(output.get());
    }
    {
        StageTimer timer(loci);
        const int tabulated = std::min(n, output->GetNumSeq());
        output->SaveSiteID(path("KELDO_loci.txt").c_str(), tree->GetCRSInfo(), 0, tabulated - 1);
    }
    {
        StageTimer timer(alignment_file);
        output->Save(path("KELDO_Alignment.txt").c_str());
    }
    const double total_wall = wall_now() - run_wall, total_cpu = cpu_now() - run_cpu;

    std::printf("%d sequences, %d columns; output in %s\n", n, tree->ncol, out_dir.c_str());
    std::printf("%-34s %9s %9s\n", "stage", "wall s", "cpu s");
    for (const Stage* s : {&reading, &alignment, &placement, &rooting, &tree_file, &dendrogram, &exporting, &loci,
                           &alignment_file})
        std::printf("%-34s %9.3f %9.3f\n", s->name.c_str(), s->wall, s->cpu);
    std::printf("%-34s %9.3f %9.3f\n", "whole run", total_wall, total_cpu);
    std::printf("peak memory: %.1f MiB\n", peak_memory_kib() / 1024.0);
    std::printf("processor time per inserted genome (alignment + placement):\n");
    report_window(per_genome, 1, 100);
    report_window(per_genome, 401, 500);
    report_window(per_genome, 1901, 2000);

    input.reset();
    output.reset();
    tree.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "bench_whole_run: %s\n", error.what());
        return 1;
    }
}
