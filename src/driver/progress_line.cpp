#include "driver/progress_line.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <utility>

namespace keldo {

namespace {

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 12345 as "12,345".
std::string with_thousands(int value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
        text += digits[k];
    }
    return text;
}

std::string time_left(double seconds) {
    const long rounded = std::lround(seconds);
    if (rounded < 100) return std::to_string(rounded) + " s left";
    return std::to_string((rounded + 30) / 60) + " min left";
}

}  // namespace

std::string progress_text(int done, int total, double elapsed_seconds) {
    std::string text = "placed " + with_thousands(done) + " of " + with_thousands(total) + " genomes";
    if (done > 0 && done < total) text += ", " + time_left(elapsed_seconds / done * (total - done));
    return text;
}

ProgressLine::ProgressLine(int total, FILE* out, std::function<double()> now)
    : total_(total), out_(out), now_(now ? std::move(now) : steady_seconds), start_(now_()) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::update(int done) {
    const double now = now_();
    if (now - start_ < quiet_seconds || (drawn_ && now - last_draw_ < redraw_seconds)) return;
    // "\x1b[K" clears what a longer earlier line left to the right.
    std::fprintf(out_, "\r%s\x1b[K", progress_text(done, total_, now - start_).c_str());
    std::fflush(out_);
    drawn_ = true;
    last_draw_ = now;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
    drawn_ = false;
}

bool progress_wanted(bool quiet) { return !quiet && isatty(STDERR_FILENO) && !isatty(STDOUT_FILENO); }

}  // namespace keldo
