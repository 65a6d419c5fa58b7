#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/error.h"
#include "platform/text.h"

namespace {

[[noreturn]] void fail_on(const char* what, const char* path, int error_number) {
    throw KeldoError(std::string(what) + " " + quoted(path) + ": " + std::strerror(error_number));
}

// Closes a directory stream when the listing ends, also by an exception.
struct DirectoryStream {
    DIR* dir;
    ~DirectoryStream() {
        if (dir != nullptr) closedir(dir);
    }
};

}  // namespace

std::string join_path(const char* dir, const char* name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

bool has_fasta_suffix(const char* name) {
    static const char suffix[] = ".fasta";
    const std::size_t suffix_length = sizeof suffix - 1;
    std::size_t length = std::strlen(name);
    if (length < suffix_length) return false;
    return strncasecmp(name + length - suffix_length, suffix, suffix_length) == 0;
}

std::vector<std::string> list_fasta_files(const char* dir) {
    struct stat status;
    if (stat(dir, &status) != 0) fail_on("cannot open directory", dir, errno);
    if (!S_ISDIR(status.st_mode)) throw KeldoError("cannot open directory " + quoted(dir) + ": not a directory");
    DirectoryStream stream{opendir(dir)};
    if (stream.dir == nullptr) fail_on("cannot open directory", dir, errno);

    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(stream.dir)) {
        if (has_fasta_suffix(entry->d_name)) {
            struct stat file_status;
            if (fstatat(dirfd(stream.dir), entry->d_name, &file_status, 0) != 0) {
                if (errno == EACCES) fail_on("cannot enter directory", dir, errno);
                fail_on("cannot read", join_path(dir, entry->d_name).c_str(), errno);
            }
            if (S_ISREG(file_status.st_mode)) names.emplace_back(entry->d_name);
        }
        errno = 0;
    }
    if (errno != 0) fail_on("cannot list directory", dir, errno);
    std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
    return names;
}

FILE* open_input_file(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) fail_on("cannot open", path, errno);
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        throw KeldoError("cannot read " + quoted(path) + ": it is a directory, not a FASTA file");
    }
    return file;
}

OutputFile::OutputFile(const char* path) : path_(path), buffer_(new char[buffer_size]), file_(std::fopen(path, "w")) {
    if (file_ == nullptr) fail_on("cannot create", path, errno);
    // Reports run to tens of megabytes in rows of a few kilobytes: a large buffer turns them
    // into few system calls.
    std::setvbuf(file_, buffer_.get(), _IOFBF, buffer_size);
}

namespace {
// Only a regular file is removed; a device or pipe named as output is left alone.
void remove_partial(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
}
}  // namespace

// A file that was not finished (a write failed or an exception left the writer early) is
// removed, so that no half-written file is left behind looking like a result.
OutputFile::~OutputFile() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    remove_partial(path_);
}

void OutputFile::write(const char* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file_) != count) fail(errno);
}

void OutputFile::finish() {
    bool lost = std::fflush(file_) != 0 || std::ferror(file_) != 0;
    int error_number = errno;
    FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0 && !lost) {
        lost = true;
        error_number = errno;
    }
    if (lost) {
        remove_partial(path_);
        throw KeldoError("cannot write " + quoted(path_.c_str()) + ": " + std::strerror(error_number));
    }
}

void OutputFile::fail(int error_number) {
    throw KeldoError("cannot write " + quoted(path_.c_str()) + ": " + std::strerror(error_number));
}
