#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct gzFile_s;  // zlib's stream, kept out of this header

// A file opened for reading whose bytes arrive decompressed when it holds gzip data. The
// format is recognised by the file's first bytes, never by its name, so "x.fasta" holding
// gzip data and "x.fasta.gz" holding plain text both read right. Every failure is thrown as
// KeldoError naming the file: one that cannot be opened or read, a directory, and gzip data
// that are damaged or cut short.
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

private:
    [[noreturn]] void fail_read();
    std::string path_;
    gzFile_s* gz_;         // the zlib stream, which reads plain files unchanged too
    FILE* stream_ = nullptr;
    std::string failure_;  // the message of a failed read through stream_
};
