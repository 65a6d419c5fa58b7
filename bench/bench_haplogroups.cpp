// Haplogroup classification against HaploGrep's calls, and its speed.
// Usage: bench_haplogroups [--data DIR] [--report FILE] [--benchmark options]
// DIR is the shared mtDNA data folder (default: ../shared/data/mtdna beside the checkout). With
// --report the program measures agreement on the 2,534 phase 3 individuals of 1000 Genomes
// (their HaploGrep input profiles against HaploGrep's haplogroups) and the self-check on
// PhyloTree's own haplogroup profiles, writes them as Markdown to FILE and exits; without it,
// it times loading the bundled table and classifying the 2,534 profiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "haplogroups/bundled_phylotree.h"
#include "haplogroups/classifier.h"
#include "haplogroups/profile.h"
#include "haplogroups/top_level.h"

using namespace keldo;

namespace {

std::string data_dir = KELDO_SOURCE_DIR "/../shared/data/mtdna";

struct Sample {
    std::string name;
    std::string haplogrep_call;
    double haplogrep_quality = 0;
    SampleProfile profile{{}, {}, ""};
};

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
    return fields;
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << " (give the data folder with --data)\n";
        std::exit(1);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The 1000 Genomes phase 3 HaploGrep report: input profile (last column), range, HaploGrep's call.
std::vector<Sample> phase3_samples() {
    const std::string path = data_dir + "/raw/1kGP_P3_ALL_chrMT_haplogroups_extended.txt";
    std::vector<Sample> samples;
    const std::vector<std::string> lines = lines_of(path);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i], '\t');
        Sample sample;
        sample.name = fields[0];
        sample.haplogrep_call = fields[2];
        sample.haplogrep_quality = std::stod(fields[4]);
        sample.profile = SampleProfile(split_tokens(fields.back()), parse_ranges(fields[1], path), path + ", " + fields[0]);
        samples.push_back(std::move(sample));
    }
    return samples;
}

// PhyloTree's haplogroup profiles (HSD): each haplogroup's expected mutations. Its X! entries
// are expected absences, not mutations, and are left out of the sample.
std::vector<Sample> haplogroup_profiles() {
    const std::string path = data_dir + "/phylotree/phylotree17_haplogroup_profiles_rcrs.hsd";
    std::vector<Sample> samples;
    for (const std::string& line : lines_of(path)) {
        std::vector<std::string> fields = split(line, '\t');
        std::vector<std::string> mutations;
        for (std::size_t i = 3; i < fields.size(); ++i)
            if (!fields[i].empty() && fields[i].back() != '!') mutations.push_back(fields[i]);
        Sample sample;
        sample.name = fields[0];
        sample.haplogrep_call = fields[0];
        sample.profile = SampleProfile(mutations, parse_ranges(fields[1], path), path + ", " + fields[0]);
        samples.push_back(std::move(sample));
    }
    return samples;
}

std::vector<HaplogroupCall> classify_all(const std::vector<Sample>& samples) {
    const HaplogroupClassifier classifier(bundled_phylotree());
    std::vector<HaplogroupCall> calls;
    calls.reserve(samples.size());
    for (const Sample& sample : samples) calls.push_back(classifier.classify(sample.profile));
    return calls;
}

std::string percent(int part, int whole) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << 100.0 * part / whole << " %";
    return text.str();
}

std::string fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// Wall and processor seconds of classifying all samples, the best of five runs each.
std::pair<double, double> seconds_to_classify(const std::vector<Sample>& samples) {
    double wall = 1e9, processor = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t start_processor = std::clock();
        benchmark::DoNotOptimize(classify_all(samples));
        processor = std::min(processor, static_cast<double>(std::clock() - start_processor) / CLOCKS_PER_SEC);
        wall = std::min(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return {wall, processor};
}

void report_phase3(std::ostream& out) {
    const Phylotree& tree = bundled_phylotree();
    const HaplogroupClassifier classifier(tree);
    const std::vector<Sample> samples = phase3_samples();
    const std::vector<HaplogroupCall> calls = classify_all(samples);
    const int n = static_cast<int>(samples.size());
    int exact = 0, top = 0;
    struct Disagreement {
        int count = 0;
        double keldo_score = 0, keldo_score_of_haplogrep = 0, haplogrep_quality = 0;
    };
    std::map<std::pair<std::string, std::string>, Disagreement> disagreements;
    for (int i = 0; i < n; ++i) {
        const std::string& ours = tree.name(calls[i].haplogroup);
        const std::string& theirs = samples[i].haplogrep_call;
        if (ours == theirs) ++exact;
        if (top_level_haplogroup(ours) == top_level_haplogroup(theirs)) ++top;
        if (ours == theirs) continue;
        Disagreement& d = disagreements[{theirs, ours}];
        ++d.count;
        d.keldo_score = calls[i].score;
        const auto theirs_id = tree.find(theirs);
        d.keldo_score_of_haplogrep = theirs_id ? classifier.score(samples[i].profile, *theirs_id) : -1;
        d.haplogrep_quality = samples[i].haplogrep_quality;
    }
    const auto seconds = seconds_to_classify(samples);
    out << "## 1000 Genomes phase 3: " << n << " HaploGrep input profiles\n\n"
        << "Profiles: the last column of `raw/1kGP_P3_ALL_chrMT_haplogroups_extended.txt` (HaploGrep 2, "
           "PhyloTree 17), classified alone, without keldo's alignment. Reference calls: "
           "`haplogroups/1kg-phase3-2534.tsv`.\n\n"
        << "| measure | samples | share |\n|---|---|---|\n"
        << "| same haplogroup | " << exact << " | " << percent(exact, n) << " |\n"
        << "| same top-level haplogroup | " << top << " | " << percent(top, n) << " |\n"
        << "| classification of the " << n << " profiles, wall / processor time (best of 5) | | "
        << fixed(seconds.first * 1000, 0) << " ms / " << fixed(seconds.second * 1000, 0) << " ms |\n\n";
    std::vector<std::pair<std::pair<std::string, std::string>, Disagreement>> ranked(disagreements.begin(), disagreements.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    out << "Disagreements, most frequent first (all " << ranked.size() << " pairs, up to ten; scores of the last sample of each pair):\n\n"
        << "| HaploGrep | keldo | samples | keldo score | keldo's score of HaploGrep's call | HaploGrep quality |\n"
        << "|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < ranked.size() && i < 10; ++i) {
        const auto& [names, d] = ranked[i];
        out << "| " << names.first << " | " << names.second << " | " << d.count << " | " << fixed(d.keldo_score, 4) << " | "
            << (d.keldo_score_of_haplogrep < 0 ? std::string("not in the tree") : fixed(d.keldo_score_of_haplogrep, 4))
            << " | " << fixed(d.haplogrep_quality, 4) << " |\n";
    }
    out << "\n";
}

void report_self_check(std::ostream& out) {
    const Phylotree& tree = bundled_phylotree();
    const std::vector<Sample> profiles = haplogroup_profiles();
    const std::vector<HaplogroupCall> calls = classify_all(profiles);
    int own = 0, unknown = 0;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const auto id = tree.find(profiles[i].haplogrep_call);
        if (!id) {
            ++unknown;
            continue;
        }
        if (calls[i].haplogroup == *id) {
            ++own;
            continue;
        }
        const bool same_profile = tree.expected(calls[i].haplogroup) == tree.expected(*id);
        others.push_back(profiles[i].name + " -> " + tree.name(calls[i].haplogroup) + " (" + fixed(calls[i].score, 4) +
                         (same_profile ? ", same expected profile, the shallower wins" : "") + ")");
    }
    const int n = static_cast<int>(profiles.size());
    out << "## Self-check: PhyloTree's own haplogroup profiles\n\n"
        << "`phylotree/phylotree17_haplogroup_profiles_rcrs.hsd` (" << n << " haplogroups, HaploGrep's HSD of PhyloTree 17) "
        << "classified as samples: " << own << " (" << percent(own, n) << ") as themselves, " << unknown
        << " under a name the bundled tree spells differently, " << others.size() << " as another haplogroup:\n\n";
    for (const std::string& line : others) out << "- " << line << "\n";
    out << "\n";
}

void write_report(const std::string& path) {
    std::ostringstream text;
    text << "# Haplogroup classification: agreement and speed\n\n"
         << "Written by `bench_haplogroups --report` (Release build) from the shared data folder. The classifier "
            "and the bundled PhyloTree 17 table are described in `data/phylotree/README.md`.\n\n";
    report_phase3(text);
    report_self_check(text);
    std::ofstream(path) << text.str();
    std::cout << text.str();
}

// The benchmarks time the parts a run with haplogroups adds.
void BM_LoadBundledTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(parse_bundled_phylotree());
}
BENCHMARK(BM_LoadBundledTable)->Unit(benchmark::kMillisecond);

void BM_Classify2534(benchmark::State& state) {
    static const std::vector<Sample> samples = phase3_samples();
    for (auto _ : state) benchmark::DoNotOptimize(classify_all(samples));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples.size()));
}
BENCHMARK(BM_Classify2534)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::string report;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            data_dir = argv[++i];
        else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            report = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (!report.empty()) {
        write_report(report);
        return 0;
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
