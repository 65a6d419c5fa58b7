#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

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

namespace {

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

bool is_regular_file_at(DIR* dir, const char* dir_path, const char* name) {
    struct stat status;
    if (fstatat(dirfd(dir), name, &status, 0) != 0) {
        if (errno == EACCES) fail_on("cannot enter directory", dir_path, errno);
        fail_on("cannot read", join_path(dir_path, name).c_str(), errno);
    }
    return S_ISREG(status.st_mode);
}

}  // namespace

bool has_fasta_suffix(const char* name) {
    return ends_with_ignoring_case(name, ".fasta") || ends_with_ignoring_case(name, ".fasta.gz");
}

bool looks_like_fasta(const char* name) {
    static const char* const extensions[] = {"fasta", "fa", "fas", "fna", "fsa", "ffn", "faa", "frn", "mfa", "fsta"};
    std::string_view rest(name);
    const std::size_t first_dot = rest.find('.', 1);  // a leading dot hides a file, it starts no extension
    if (first_dot == std::string_view::npos) return false;
    rest.remove_prefix(first_dot + 1);
    while (!rest.empty()) {
        const std::string_view extension = rest.substr(0, rest.find('.'));
        for (const char* known : extensions)
            if (extension.size() == std::strlen(known) && strncasecmp(extension.data(), known, extension.size()) == 0) return true;
        rest.remove_prefix(std::min(rest.size(), extension.size() + 1));
    }
    return false;
}

FastaListing list_fasta_files(const char* dir) {
    struct stat status;
    if (stat(dir, &status) != 0) fail_on("cannot open directory", dir, errno);
    if (!S_ISDIR(status.st_mode)) throw KeldoError("cannot open directory " + quoted(dir) + ": not a directory");
    DirectoryStream stream{opendir(dir)};
    if (stream.dir == nullptr) fail_on("cannot open directory", dir, errno);

    FastaListing listing;
    errno = 0;
    while (const dirent* entry = readdir(stream.dir)) {
        const bool read = has_fasta_suffix(entry->d_name);
        if ((read || looks_like_fasta(entry->d_name)) && is_regular_file_at(stream.dir, dir, entry->d_name))
            (read ? listing.read : listing.skipped).emplace_back(entry->d_name);
        errno = 0;
    }
    if (errno != 0) fail_on("cannot list directory", dir, errno);
    std::sort(listing.read.begin(), listing.read.end());  // std::string compares bytes as unsigned
    std::sort(listing.skipped.begin(), listing.skipped.end());
    return listing;
}

// Hands the stream's bytes to the file's own buffer, so that both ways of writing share it.
class OutputFile::StreamBuffer : public std::streambuf {
public:
    explicit StreamBuffer(OutputFile& file) : file_(file) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char letter = traits_type::to_char_type(c);
        file_.write(&letter, 1);
        return c;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        file_.write(bytes, static_cast<std::size_t>(count));
        return count;
    }

private:
    OutputFile& file_;
};

OutputFile::OutputFile(const char* path, std::string shown_as)
    : path_(path),
      shown_(shown_as.empty() ? std::string(path) : std::move(shown_as)),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)),
      file_(std::fopen(path, "w")) {
    if (file_ == nullptr) fail_on("cannot create", shown_.c_str(), errno);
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

std::ostream& OutputFile::stream() {
    if (!stream_) {
        stream_buffer_ = std::make_unique<StreamBuffer>(*this);
        stream_ = std::make_unique<std::ostream>(stream_buffer_.get());
        // The stream passes on the KeldoError of a failed write instead of only setting a flag.
        stream_->exceptions(std::ios::badbit);
    }
    return *stream_;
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
        throw KeldoError("cannot write " + quoted(shown_.c_str()) + ": " + std::strerror(error_number));
    }
}

void OutputFile::fail(int error_number) {
    throw KeldoError("cannot write " + quoted(shown_.c_str()) + ": " + std::strerror(error_number));
}

}  // namespace keldo
