#pragma once
// The tool's progress on a terminal and its stop on SIGINT / SIGTERM.
//
// ProgressLine draws one line on stderr (phase, rows, pages, elapsed time),
// redrawn in place and erased when the run ends or before any other line is
// written to the terminal; it draws nothing when stderr is not a terminal or
// when the user asked for quiet, so scripts see only the summary line.
//
// CancelOnSignals turns the first SIGINT or SIGTERM into a cancel of the
// press (the statement is stopped on the server, the output file is left as
// it was); a second one ends the process as the signal does, through the
// handler installed before (which removes a temporary output file).
#include "core/Progress.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace ded::cli {

class ProgressLine : public ProgressListener {
public:
    // `enabled` false: never draws (not a terminal, --quiet).
    ProgressLine(FILE *to, bool enabled);
    ~ProgressLine() override;
    void progressed(Progress &progress) noexcept override;
    // Erases the line when one is shown.
    void erase() noexcept;

    // The text of the line for these figures.
    static std::string text(const Progress &progress);

private:
    FILE *m_to;
    bool m_enabled;
    bool m_shown = false;
};

// True when the stream is a terminal.
bool isTerminal(FILE *stream);

// Erases the current progress line, if any (before another line is written).
void eraseProgressLine() noexcept;

class CancelOnSignals {
public:
    explicit CancelOnSignals(Progress &progress);
    ~CancelOnSignals();
    CancelOnSignals(const CancelOnSignals &) = delete;
    CancelOnSignals &operator=(const CancelOnSignals &) = delete;
    // The signal that cancelled the run, or 0.
    static int signalReceived();
};

} // namespace ded::cli
