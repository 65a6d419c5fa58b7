#pragma once

#include <cstdio>
#include <string>

// A text file opened for writing with a large buffer. Every failure (the file cannot be
// created, a write or the final flush fails) is thrown as KeldoError naming the file. A file
// that is not finished, because writing failed or an exception left the writer early, is
// removed, so that no half-written file is left behind looking like a result.
class ReportFile {
public:
    explicit ReportFile(const char* path);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    FILE* get() const { return file_; }
    // Flushes and closes the file; throws KeldoError when anything written was lost.
    void finish();

private:
    [[noreturn]] void fail(const char* what, int error);

    std::string path_;
    FILE* file_ = nullptr;
    char* buffer_ = nullptr;
};
