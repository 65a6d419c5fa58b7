#pragma once

// A folder of this process for the files a fuzz check writes and reads back; made once,
// reused by every input (each run replaces the files of the one before) and removed at exit.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace keldo {

namespace fuzz_files {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/keldo-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path;
};

inline const std::string& scratch_folder() {
    static ScratchFolder folder;
    return folder.path;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empty when every named file is the same in both folders, otherwise the first that differs.
template <class Names>
std::string first_difference(const std::string& first, const std::string& second, const Names& names) {
    for (const char* name : names) {
        const std::string a = read_file(first + "/" + name), b = read_file(second + "/" + name);
        if (a.empty()) return std::string(name) + " is missing or empty in " + first;
        if (a != b) return std::string(name) + " differs when written again from the tree file it was written with";
    }
    return "";
}

}  // namespace fuzz_files

}  // namespace keldo
