#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace keldo {

// What a file was when it was opened: whether it can be opened again to give the same bytes
// (a regular file; a pipe, a terminal or a device reads only once) and, for a regular file,
// which file it was and its size and time of last change, so that a later opening can tell
// whether it still holds what was read.
struct FileStamp {
    bool regular = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file opened for reading whose bytes arrive decompressed when it holds gzip data. The
// format is recognised by the file's first bytes, never by its name, so "x.fasta" holding
// gzip data and "x.fasta.gz" holding plain text both read right. Every failure is thrown as
// KeldoError naming the file: one that cannot be opened or read, a directory, and gzip data
// that are damaged or cut short, or followed by data that are not gzip. A file of several
// gzip members reads as their texts one after the other, as gzip(1) reads it.
class InputFile {
public:
    // `kind` names what the file is meant to be in messages ("tree file"); empty for none.
    explicit InputFile(const char* path, const char* kind = "");
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `count` bytes into `bytes`; returns how many, 0 at the end of the file.
    std::size_t read(char* bytes, std::size_t count);

    // A stdio stream over the same bytes, for readers that parse with getc and ungetc. It
    // belongs to this object. When the stream reports an error, throw_failure() names it.
    FILE* stream();

    // Throws the error that made a read through stream() fail; returns when there was none.
    void throw_failure() const;

    const std::string& path() const { return path_; }
    const FileStamp& stamp() const { return stamp_; }

private:
    struct Gzip;
    std::size_t fill_buffer();
    bool refill();
    std::size_t read_plain(char* bytes, std::size_t count);
    std::size_t read_gzip(char* bytes, std::size_t count);
    void start_next_member();
    [[noreturn]] void fail_trailing();
    [[noreturn]] void fail(const std::string& message);

    std::string path_;
    int fd_ = -1;
    FileStamp stamp_;
    std::vector<unsigned char> buffer_;  // bytes read from the file: taken_ of buffered_ used
    std::size_t buffered_ = 0;
    std::size_t taken_ = 0;
    bool at_end_ = false;                // the file has no more bytes
    std::unique_ptr<Gzip> gzip_;         // null for a plain file
    bool member_open_ = false;           // inside a gzip member
    bool gzip_done_ = false;
    FILE* stream_ = nullptr;
    std::string failure_;  // the message of a failed read, kept for throw_failure()
};

}  // namespace keldo
