// Benchmarks of the pairwise aligners: the full-matrix aligner at its largest stretch, the
// linear-memory path on two whole mitogenomes, and the seed finder on two mitogenomes, as
// written and in lower case.
// The genomes are read from the repository's examples (or from the FASTA files given as
// the first two command-line arguments).

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "align/fragment_chain.h"
#include "align/global_alignment.h"
#include "align/linear_space_alignment.h"
#include "align/local_alignment.h"

using namespace keldo;

namespace {

std::string firstGenome = KELDO_SOURCE_DIR "/examples/rCRS.fasta";
std::string secondGenome = KELDO_SOURCE_DIR "/examples/global-genbank-45.fasta";

// The first record of a FASTA file, letters only.
std::string ReadFirstRecord(const std::string& path) {
    std::ifstream in(path);
    std::string line, sequence;
    bool inRecord = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '>') {
            if (inRecord) break;
            inRecord = true;
            continue;
        }
        for (char c : line)
            if (c > ' ') sequence += c;
    }
    return sequence;
}

// A random sequence and a relative with about 3% substitutions and short indels.
std::pair<std::string, std::string> RelatedPair(size_t length) {
    std::mt19937 rng(42);
    const char letters[] = "ACGT";
    std::uniform_int_distribution<int> letter(0, 3);
    std::uniform_real_distribution<double> chance(0, 1);
    std::string a(length, 'A');
    for (char& c : a) c = letters[letter(rng)];
    std::string b;
    for (char c : a) {
        const double r = chance(rng);
        if (r < 0.01) continue;
        b += r < 0.03 ? letters[letter(rng)] : c;
        if (r > 0.99) b += letters[letter(rng)];
    }
    b.resize(length, 'A');
    return {a, b};
}

const std::pair<std::string, std::string>& Genomes() {
    static const std::pair<std::string, std::string> genomes{ReadFirstRecord(firstGenome), ReadFirstRecord(secondGenome)};
    return genomes;
}

void BM_GlobalAlignFullMatrix(benchmark::State& state) {
    const auto [a, b] = RelatedPair(GlobalAlignment::capacity);
    static GlobalAlignment aligner;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    for (auto _ : state) {
        FragmentChain chain;
        aligner.GlobalAlign(a.data(), b.data(), n, m, &chain);
        benchmark::DoNotOptimize(chain.head);
    }
    state.counters["cells/s"] = benchmark::Counter(double(n) * m, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GlobalAlignFullMatrix)->Unit(benchmark::kMillisecond);

void BM_LinearSpaceMitogenomes(benchmark::State& state) {
    const auto& [a, b] = Genomes();
    static LinearSpaceAlignment aligner;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    for (auto _ : state) {
        FragmentChain chain;
        benchmark::DoNotOptimize(aligner.Align(a.data(), b.data(), n, m, &chain));
    }
    state.counters["cells/s"] = benchmark::Counter(double(n) * m, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LinearSpaceMitogenomes)->Unit(benchmark::kMillisecond);

// Repeated seed searches of b against a with one finder, as the aligner runs them.
void RunSeedFinder(benchmark::State& state, const std::string& a, const std::string& b) {
    LocalAlignment finder;
    size_t fragments = 0;
    for (auto _ : state) {
        LocalFragmentChain chain;
        finder.LocalAlign(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), &chain);
        finder.Reset();
        fragments = 0;
        for (const LocalFragmentNode* f = chain.head; f != nullptr; f = f->next) ++fragments;
    }
    state.counters["fragments"] = static_cast<double>(fragments);
}

void BM_SeedFinderMitogenomes(benchmark::State& state) {
    const auto& [a, b] = Genomes();
    RunSeedFinder(state, a, b);
}
BENCHMARK(BM_SeedFinderMitogenomes)->Unit(benchmark::kMicrosecond);

// The same two genomes written in lower case: every lower-case letter has the value of 'A', so
// almost every word of either genome has the code of AAAAAAAA.
void BM_SeedFinderLowerCaseMitogenomes(benchmark::State& state) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    static const std::string a = lower(Genomes().first), b = lower(Genomes().second);
    RunSeedFinder(state, a, b);
}
BENCHMARK(BM_SeedFinderLowerCaseMitogenomes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) firstGenome = argv[1];
    if (argc > 2) secondGenome = argv[2];
    if (Genomes().first.empty() || Genomes().second.empty()) {
        std::fprintf(stderr, "bench_align: cannot read the genomes %s and %s\n", firstGenome.c_str(), secondGenome.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
