// Times LaganAlign of one real mitogenome against the reference.
// Usage: bench_lagan [--benchmark options] [genomes.fasta [reference.fasta]]
// Defaults: the first genome of examples/global-genbank-45.fasta against examples/rCRS.fasta.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "align/lagan_alignment.h"

using namespace keldo;

namespace {

std::string first_sequence(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "bench_lagan: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::string line, seq;
    bool started = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') {
            if (started) break;
            started = true;
            continue;
        }
        seq += line;
    }
    return seq;
}

std::vector<std::string> all_sequences(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> seqs;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>')
            seqs.emplace_back();
        else if (!seqs.empty())
            seqs.back() += line;
    }
    return seqs;
}

std::string genome_path = KELDO_SOURCE_DIR "/examples/global-genbank-45.fasta";
std::string reference_path = KELDO_SOURCE_DIR "/examples/rCRS.fasta";

void BM_LaganAlign(benchmark::State& state) {
    const std::string a = first_sequence(reference_path);
    const std::string b = first_sequence(genome_path);
    LaganAlignment aligner;
    long runs = 0;
    for (auto _ : state) {
        FragmentChain chain;
        aligner.LaganAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
        for (const FragmentNode* r = chain.head; r != nullptr; r = r->next) ++runs;
        benchmark::DoNotOptimize(chain.head);
    }
    state.counters["runs"] = static_cast<double>(runs) / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(a.size()) + " x " + std::to_string(b.size()));
}
BENCHMARK(BM_LaganAlign)->Unit(benchmark::kMillisecond);

// Every genome of the file in turn against the reference; time per alignment.
void BM_LaganAlignEach(benchmark::State& state) {
    const std::string a = first_sequence(reference_path);
    const std::vector<std::string> genomes = all_sequences(genome_path);
    LaganAlignment aligner;
    for (auto _ : state) {
        for (const std::string& b : genomes) {
            FragmentChain chain;
            aligner.LaganAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
            benchmark::DoNotOptimize(chain.head);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(genomes.size()));
}
BENCHMARK(BM_LaganAlignEach)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) genome_path = argv[1];
    if (argc > 2) reference_path = argv[2];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
