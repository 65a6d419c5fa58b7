#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace keldo {

// A one-line progress report on a terminal ("placed 12,345 of 50,000 genomes, 40 s left"),
// drawn over itself with a carriage return. Nothing is drawn in the first seconds, so a
// short run shows no progress at all; the line is redrawn a few times a second at most and
// removed by clear() or at the end.
class ProgressLine {
public:
    // `now` gives the time in seconds; the default is a steady clock.
    ProgressLine(int total, FILE* out, std::function<double()> now = {});
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(int done);
    void clear();

    static constexpr double quiet_seconds = 2.0;     // no line before this much time has passed
    static constexpr double redraw_seconds = 0.25;  // at most this often

private:
    int total_;
    FILE* out_;
    std::function<double()> now_;
    double start_;
    double last_draw_ = -1;
    bool drawn_ = false;
};

// The text of the line: "placed 1,234 of 5,000 genomes, 40 s left".
std::string progress_text(int done, int total, double elapsed_seconds);

// Whether a run shows its progress: only to a person watching stderr on a terminal, and not
// when the per-sequence lines already scroll by on the same terminal or --quiet was given.
bool progress_wanted(bool quiet);

}  // namespace keldo
