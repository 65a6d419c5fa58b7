#pragma once

// The inputs a fuzz target kept in fuzz/corpus/<name>/, replayed as regression cases.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace keldo {

struct CorpusFile {
    std::string name;
    std::string bytes;
};

// Every file of the corpus, in name order so that failures are reported reproducibly.
inline std::vector<CorpusFile> fuzz_corpus(const char* name) {
    const std::filesystem::path dir = std::filesystem::path(KELDO_SOURCE_DIR) / "fuzz" / "corpus" / name;
    std::vector<CorpusFile> files;
    if (!std::filesystem::is_directory(dir)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(files.begin(), files.end(), [](const CorpusFile& x, const CorpusFile& y) { return x.name < y.name; });
    return files;
}

}  // namespace keldo
