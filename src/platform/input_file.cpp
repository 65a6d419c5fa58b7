#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/error.h"
#include "platform/text.h"

namespace {

// zlib reads in pieces of this size; large pieces keep the system calls few.
constexpr unsigned read_buffer_size = 1 << 17;

int open_readable(const char* path, const std::string& kind) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw KeldoError("cannot open " + kind + quoted(path) + ": " + std::strerror(errno));
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        throw KeldoError("cannot read " + kind + quoted(path) + ": it is a directory, not a file");
    }
    return fd;
}

// The stream of InputFile::stream() reads through the object; an error is kept there for
// throw_failure(), as no exception may cross the C library.
ssize_t read_for_stream(void* cookie, char* bytes, size_t count) {
    auto* file = static_cast<InputFile*>(cookie);
    try {
        return static_cast<ssize_t>(file->read(bytes, count));
    } catch (...) {
        errno = EIO;
        return -1;
    }
}

// zlib's message without the "<fd:N>: " it puts before it for a stream opened from a descriptor.
std::string_view zlib_reason(const char* message) {
    if (message == nullptr) return "unknown fault";
    std::string_view reason(message);
    const std::size_t separator = reason.find(": ");
    return separator == std::string_view::npos ? reason : reason.substr(separator + 2);
}

}  // namespace

InputFile::InputFile(const char* path, const char* kind) : path_(path), gz_(nullptr) {
    const std::string kind_prefix = kind[0] != '\0' ? std::string(kind) + " " : "";
    const int fd = open_readable(path, kind_prefix);
    gz_ = gzdopen(fd, "rb");
    if (gz_ == nullptr) {
        close(fd);
        throw std::bad_alloc();
    }
    gzbuffer(gz_, read_buffer_size);
}

InputFile::~InputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    gzclose_r(gz_);
}

// gzread returns fewer bytes than asked only at the end of the data or on an error; a gzip
// stream cut short reads as far as it goes and then reports Z_BUF_ERROR.
std::size_t InputFile::read(char* bytes, std::size_t count) {
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
    const int got = gzread(gz_, bytes, piece);
    int error = Z_OK;
    gzerror(gz_, &error);
    if (got < 0 || error != Z_OK) fail_read();
    return static_cast<std::size_t>(got);
}

void InputFile::fail_read() {
    int error = Z_OK;
    const char* what = gzerror(gz_, &error);
    std::string message;
    if (error == Z_ERRNO)
        message = "cannot read " + quoted(path_) + ": " + std::strerror(errno);
    else if (error == Z_MEM_ERROR)
        throw std::bad_alloc();
    else if (error == Z_BUF_ERROR)
        message = quoted(path_) + ": the gzip data end early; the file is cut short (an interrupted download or copy?)";
    else
        message = quoted(path_) + ": corrupt gzip data (" + escaped(zlib_reason(what)) + "); the file is damaged";
    failure_ = message;
    throw KeldoError(message);
}

FILE* InputFile::stream() {
    if (stream_ == nullptr) {
        cookie_io_functions_t functions{};
        functions.read = read_for_stream;
        stream_ = fopencookie(this, "r", functions);
        if (stream_ == nullptr) throw std::bad_alloc();
    }
    return stream_;
}

void InputFile::throw_failure() const {
    if (!failure_.empty()) throw KeldoError(failure_);
}
