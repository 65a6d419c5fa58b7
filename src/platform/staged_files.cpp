#include "platform/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/signal_cleanup.h"
#include "platform/text.h"

namespace keldo {

struct StagedFiles::Entry {
    std::string final_path;
    std::string temp_path;  // its text is what the signal handler removes
    bool in_signal_cleanup = false;
};

void prepare_output_folder(const std::string& dir) {
    std::error_code error;
    if (dir.empty() || std::filesystem::is_directory(dir, error)) return;
    if (std::filesystem::exists(dir, error)) throw KeldoError("cannot write into " + keldo::quoted(dir) + ": it is not a folder");
    std::filesystem::create_directories(dir, error);
    if (error) throw KeldoError("cannot create the folder " + keldo::quoted(dir) + ": " + error.message());
}

namespace {

[[noreturn]] void cannot_create(const std::string& path, int error_number) {
    throw KeldoError("cannot create " + keldo::quoted(path) + ": " + std::strerror(error_number));
}

}  // namespace

StagedFiles::StagedFiles(std::string dir) : dir_(std::move(dir)) { prepare_output_folder(dir_); }

StagedFiles::~StagedFiles() {
    for (const auto& entry : entries_) {
        if (entry->in_signal_cleanup) withdraw_from_signal_cleanup(entry->temp_path.c_str());
        unlink(entry->temp_path.c_str());
    }
}

std::string StagedFiles::final_path(const std::string& name) const { return join_path(dir_.c_str(), name.c_str()); }

// A new, empty file next to the final one. Its name carries the process id and a counter,
// and O_EXCL makes sure no other file is taken over; the permissions are those a plainly
// created file gets (0666 less the umask), which the rename carries over. The name is
// registered for removal on a signal before the file exists, so that no moment is left in
// which a signal would leave it behind.
const std::string& StagedFiles::stage(const std::string& name) {
    auto entry = std::make_unique<Entry>();
    entry->final_path = final_path(name);
    struct stat status;
    if (lstat(entry->final_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) cannot_create(entry->final_path, EISDIR);
    for (int attempt = 0;; ++attempt) {
        entry->temp_path = entry->final_path + ".partial-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        entry->in_signal_cleanup = register_for_signal_cleanup(entry->temp_path.c_str());
        const int fd = ::open(entry->temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            break;
        }
        const int error_number = errno;
        if (entry->in_signal_cleanup) withdraw_from_signal_cleanup(entry->temp_path.c_str());
        entry->in_signal_cleanup = false;
        if (error_number != EEXIST || attempt == 100) cannot_create(entry->final_path, error_number);
    }
    entries_.push_back(std::move(entry));
    return entries_.back()->temp_path;
}

std::unique_ptr<OutputFile> StagedFiles::open(const std::string& name) {
    const std::string temporary = stage(name);
    return std::make_unique<OutputFile>(temporary.c_str(), final_path(name));
}

void StagedFiles::commit() {
    SignalsHeld held;
    while (!entries_.empty()) {
        Entry& entry = *entries_.front();
        if (std::rename(entry.temp_path.c_str(), entry.final_path.c_str()) != 0)
            throw KeldoError("cannot replace " + keldo::quoted(entry.final_path) + ": " + std::strerror(errno));
        if (entry.in_signal_cleanup) withdraw_from_signal_cleanup(entry.temp_path.c_str());
        entries_.erase(entries_.begin());
    }
}

}  // namespace keldo
