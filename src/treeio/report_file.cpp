#include "treeio/report_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/error.h"

namespace {
constexpr size_t output_buffer_size = 1 << 20;

// Only a regular file is removed; a device or pipe named as output is left alone.
void remove_partial(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
}
}  // namespace

ReportFile::ReportFile(const char* path) : path_(path) {
    file_ = std::fopen(path, "w");
    if (file_ == nullptr) {
        int error = errno;
        throw KeldoError("cannot create file '" + path_ + "': " + std::strerror(error));
    }
    buffer_ = new char[output_buffer_size];
    std::setvbuf(file_, buffer_, _IOFBF, output_buffer_size);
}

ReportFile::~ReportFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
        remove_partial(path_);
    }
    delete[] buffer_;
}

void ReportFile::finish() {
    errno = 0;
    bool write_failed = std::ferror(file_) != 0;
    int error = errno;
    if (std::fflush(file_) != 0) {
        write_failed = true;
        error = errno;
    }
    int close_result = std::fclose(file_);
    file_ = nullptr;
    if (close_result != 0 && !write_failed) {
        write_failed = true;
        error = errno;
    }
    if (write_failed) fail("cannot write file", error);
}

void ReportFile::fail(const char* what, int error) {
    remove_partial(path_);
    std::string message = std::string(what) + " '" + path_ + "'";
    if (error != 0) message += std::string(": ") + std::strerror(error);
    throw KeldoError(message);
}
