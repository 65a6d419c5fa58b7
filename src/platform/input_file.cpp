#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

namespace {

// Compressed bytes are read in pieces of this size; large pieces keep the system calls few.
constexpr std::size_t read_buffer_size = std::size_t{1} << 17;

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

FileStamp stamp_of(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return {true, static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
            static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

bool starts_gzip_member(const unsigned char* bytes, std::size_t count) {
    return count >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

}  // namespace

// zlib's inflate state, kept out of the header.
struct InputFile::Gzip {
    z_stream stream{};
    bool started = false;
};

InputFile::InputFile(const char* path, const char* kind) : path_(path) {
    const std::string kind_prefix = kind[0] != '\0' ? std::string(kind) + " " : "";
    fd_ = open_readable(path, kind_prefix);
    stamp_ = stamp_of(fd_);
    try {
        // The format is told by the first two bytes; they stay in the buffer for whoever reads.
        buffer_.resize(read_buffer_size);
        while (buffered_ < 2 && fill_buffer() > 0) {
        }
        if (starts_gzip_member(buffer_.data(), buffered_)) {
            gzip_ = std::make_unique<Gzip>();
            // 16 + MAX_WBITS: a gzip header and trailer around the deflate data, checked by zlib.
            if (inflateInit2(&gzip_->stream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
            gzip_->started = true;
            member_open_ = true;
        }
    } catch (...) {
        close(fd_);
        throw;
    }
}

InputFile::~InputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (gzip_ && gzip_->started) inflateEnd(&gzip_->stream);
    close(fd_);
}

// Appends what the next read of the file gives to the buffer; returns how many bytes came,
// 0 at its end.
std::size_t InputFile::fill_buffer() {
    if (at_end_) return 0;
    if (buffered_ == buffer_.size()) return 0;
    ssize_t got;
    do got = ::read(fd_, buffer_.data() + buffered_, buffer_.size() - buffered_);
    while (got < 0 && errno == EINTR);
    if (got < 0) fail("cannot read " + quoted(path_) + ": " + std::strerror(errno));
    if (got == 0) at_end_ = true;
    buffered_ += static_cast<std::size_t>(got);
    return static_cast<std::size_t>(got);
}

std::size_t InputFile::read(char* bytes, std::size_t count) {
    if (!failure_.empty()) throw KeldoError(failure_);
    return gzip_ ? read_gzip(bytes, count) : read_plain(bytes, count);
}

// Plain bytes: first what the format check left in the buffer, then straight from the file.
std::size_t InputFile::read_plain(char* bytes, std::size_t count) {
    if (taken_ < buffered_) {
        const std::size_t n = std::min(count, buffered_ - taken_);
        std::memcpy(bytes, buffer_.data() + taken_, n);
        taken_ += n;
        return n;
    }
    if (at_end_ || count == 0) return 0;
    ssize_t got;
    do got = ::read(fd_, bytes, count);
    while (got < 0 && errno == EINTR);
    if (got < 0) fail("cannot read " + quoted(path_) + ": " + std::strerror(errno));
    if (got == 0) at_end_ = true;
    return static_cast<std::size_t>(got);
}

// Makes unread compressed bytes available; false at the end of the file.
bool InputFile::refill() {
    if (taken_ < buffered_) return true;
    taken_ = buffered_ = 0;
    return fill_buffer() > 0;
}

// Decompressed bytes, member after member, as gzip(1) reads a file of several members. What
// follows the last member must be another member or zero bytes (the padding some tape and
// block tools add, which gzip(1) skips too): anything else, such as a plain FASTA record
// appended to a .gz file, is refused rather than dropped without a word.
std::size_t InputFile::read_gzip(char* bytes, std::size_t count) {
    z_stream& z = gzip_->stream;
    std::size_t produced = 0;
    const std::size_t wanted = std::min<std::size_t>(count, 1u << 30);
    while (produced < wanted && !gzip_done_) {
        if (!refill()) {
            if (member_open_) fail(quoted(path_) + ": the gzip data end early; the file is cut short (an interrupted download or copy?)");
            gzip_done_ = true;
            break;
        }
        if (!member_open_) {
            start_next_member();
            continue;
        }
        z.next_in = buffer_.data() + taken_;
        z.avail_in = static_cast<uInt>(buffered_ - taken_);
        z.next_out = reinterpret_cast<Bytef*>(bytes + produced);
        z.avail_out = static_cast<uInt>(wanted - produced);
        const int status = inflate(&z, Z_NO_FLUSH);
        taken_ = buffered_ - z.avail_in;
        produced = wanted - z.avail_out;
        if (status == Z_STREAM_END) {
            member_open_ = false;
        } else if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            const char* reason = z.msg != nullptr ? z.msg : "unknown fault";
            fail(quoted(path_) + ": corrupt gzip data (" + escaped(reason) + "); the file is damaged");
        }
    }
    return produced;
}

// Between members: another member starts, zero bytes pad the end, or the file holds data
// that are not gzip.
void InputFile::start_next_member() {
    const unsigned char* next = buffer_.data() + taken_;
    const std::size_t left = buffered_ - taken_;
    if (next[0] == 0) {
        const std::size_t zeros = static_cast<std::size_t>(std::find_if(next, next + left, [](unsigned char b) { return b != 0; }) - next);
        taken_ += zeros;
        if (zeros == left) return;  // all zero so far: read on
        fail_trailing();
    }
    if (left < 2) {
        // The second magic byte may lie in the next piece of the file.
        std::memmove(buffer_.data(), next, left);
        buffered_ = left;
        taken_ = 0;
        if (fill_buffer() == 0) fail_trailing();
        return;
    }
    if (!starts_gzip_member(next, left)) fail_trailing();
    if (inflateReset(&gzip_->stream) != Z_OK) fail(quoted(path_) + ": corrupt gzip data (inflate reset); the file is damaged");
    member_open_ = true;
}

void InputFile::fail_trailing() {
    fail(quoted(path_) + ": data that are not gzip follow the end of the gzip data (a file appended to a compressed one?); "
         "decompress the file and check it");
}

void InputFile::fail(const std::string& message) {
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

}  // namespace keldo
