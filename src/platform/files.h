#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace keldo {

// File-system services of the program, on POSIX. Every failure is thrown as KeldoError with a
// message naming the path and the reason.

// dir and name joined by one '/', as the platform wants; an empty dir gives name alone.
std::string join_path(const char* dir, const char* name);

// Whether name ends in ".fasta" or ".fasta.gz", letters compared without regard to case: the
// names directory mode reads.
bool has_fasta_suffix(const char* name);

// Whether name looks like a FASTA file by another name: one of its extensions is a common
// FASTA one (".fa", ".fas", ".fna", ".fasta.bak", ".fa.gz", ...).
bool looks_like_fasta(const char* name);

// The regular files of a directory that directory mode reads (names ending in ".fasta" or
// ".fasta.gz", any case), sorted by the byte order of the names, and the FASTA-looking ones
// it passes over, so that the caller can say so. Symbolic links count as the files they
// point at. The working directory is left alone.
struct FastaListing {
    std::vector<std::string> read;
    std::vector<std::string> skipped;  // sorted by byte order too
};
FastaListing list_fasta_files(const char* dir);

// An output file with a large buffer that reports every failed write and a failed close. A
// file that is not finished (after an error) is closed without reporting and removed. Every
// output file of the program is written through one: writers that print with stdio take
// get(), writers that format with iostreams take stream(); both report failures the same way,
// naming the file as the user knows it.
class OutputFile {
public:
    // `shown_as` names the file in messages when it is written under another name (a staged
    // temporary file stands for its final name); empty: the path itself.
    explicit OutputFile(const char* path, std::string shown_as = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const char* bytes, std::size_t count);
    FILE* get() const { return file_; }
    // The file as a stream; a write that fails throws KeldoError out of the stream operation.
    std::ostream& stream();
    // Flushes and closes the file; throws when anything written to it was lost.
    void finish();
    const std::string& shown_name() const { return shown_; }

private:
    class StreamBuffer;
    [[noreturn]] void fail(int error_number);
    static constexpr std::size_t buffer_size = 1 << 20;
    std::string path_;
    std::string shown_;
    std::unique_ptr<char[]> buffer_;  // the stream's buffer, released after the destructor closed it
    FILE* file_;
    std::unique_ptr<StreamBuffer> stream_buffer_;
    std::unique_ptr<std::ostream> stream_;
};

}  // namespace keldo
