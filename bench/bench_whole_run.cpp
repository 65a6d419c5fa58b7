// Runs the whole of keldo's work on real data through the library, stage by stage in the
// order of the program's driver, and reports where the time goes:
//
//   bench_whole_run [--out DIR] [--threads N] <mode> <source> [<reference file> <root file>]
//
// The arguments after the options are keldo's own. The four output files are written into
// DIR (made if missing; default: a fresh temporary folder, named in the report); they are the files keldo
// writes for the same input. Reported: wall and processor time of reading, alignment (the
// merge into the combined root), placement, re-rooting with counting and each output file;
// the peak memory of the process; and the time per inserted genome as the tree grows.
// With --threads N above 1 (default 1), the insertion runs as keldo runs it with N threads,
// helpers aligning ahead of the placement: alignment and placement are then one stage. The
// files are written one after the other in either case.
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

#include "driver/pipeline.h"
#include "platform/error.h"
#include "sequences/dna_data.h"
#include "tree/familytree.h"
#include "tree/placement.h"

using namespace keldo;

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
    int threads = 1;
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        if (std::strcmp(argv[arg], "--out") == 0)
            out_dir = argv[arg + 1];
        else if (std::strcmp(argv[arg], "--threads") == 0)
            threads = std::max(1, std::atoi(argv[arg + 1]));
        else
            break;
    }
    const int rest = argc - arg;
    if (rest != 2 && rest != 4) {
        std::fprintf(stderr, "usage: %s [--out DIR] [--threads N] <mode> <source> [<reference file> <root file>]\n", argv[0]);
        return 2;
    }
    if (out_dir.empty()) {
        char pattern[] = "/tmp/keldo-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw KeldoError("cannot make a temporary folder");
        out_dir = pattern;
    }

    Stage reading{"reading"}, alignment{"alignment"}, placement{"placement"}, rooting{"re-rooting + counting"};
    const double run_wall = wall_now(), run_cpu = cpu_now();

    auto input = std::make_unique<DNAdata>();
    auto tree = std::make_unique<familytree>();
    {
        StageTimer timer(reading);
        read_input(*input, {argv[arg], argv[arg + 1], rest == 4 ? argv[arg + 2] : "", rest == 4 ? argv[arg + 3] : ""});
    }
    const int n = input->GetNumSeq();
    const std::vector<int> order = insertion_order(n);

    tree->Is_human_mtdna();
    std::vector<double> per_genome;  // processor time of each insertion
    if (threads > 1) {
        alignment.name = "alignment + placement, " + std::to_string(threads) + " threads";
        StageTimer timer(alignment);
        insert_sequences(*tree, input_sequences(*input), {}, threads);
    } else {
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
    }
    {
        StageTimer timer(rooting);
        finish_tree(*tree, n);
    }
    // keldo's writers, each timed as a stage of its own.
    std::vector<OutputFileWriter> writers = run_file_writers(*tree);
    std::vector<Stage> file_stages;
    for (const OutputFileWriter& writer : writers) file_stages.push_back({"output " + writer.name});
    for (std::size_t k = 0; k < writers.size(); ++k)
        writers[k].write = [&file_stages, k, write = writers[k].write](OutputFile& out) {
            StageTimer timer(file_stages[k]);
            write(out);
        };
    write_run_files(writers, out_dir);  // one after the other, so that each file is timed alone
    const double total_wall = wall_now() - run_wall, total_cpu = cpu_now() - run_cpu;

    std::printf("%d sequences, %d columns; output in %s\n", n, tree->ncol, out_dir.c_str());
    std::printf("%-34s %9s %9s\n", "stage", "wall s", "cpu s");
    std::vector<const Stage*> stages{&reading, &alignment};
    if (threads == 1) stages.push_back(&placement);
    stages.push_back(&rooting);
    for (const Stage& file : file_stages) stages.push_back(&file);
    for (const Stage* s : stages) std::printf("%-34s %9.3f %9.3f\n", s->name.c_str(), s->wall, s->cpu);
    std::printf("%-34s %9.3f %9.3f\n", "whole run", total_wall, total_cpu);
    std::printf("peak memory: %.1f MiB\n", peak_memory_kib() / 1024.0);
    if (threads == 1) {
        std::printf("processor time per inserted genome (alignment + placement):\n");
        report_window(per_genome, 1, 100);
        report_window(per_genome, 401, 500);
        report_window(per_genome, 1901, 2000);
    }

    input.reset();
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
