/*
 * Keeps one status line on a terminal and turns a termination signal into a cancel request on the
 * running Progress. Each half reaches its object through a file-level pointer, since neither a
 * signal handler nor eraseProgressLine() is handed one. Constructors set these pointers and
 * destructors clear them, so the objects must live for the whole run. On Windows no handler is
 * installed and no signal is recorded.
 */
#include "ProgressLine.h"

#include <atomic>
#include <cinttypes>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ded::cli {

namespace {

ProgressLine *g_line = nullptr;

const char *phaseText(ProgressPhase phase)
{
    switch (phase) {
    case ProgressPhase::Starting:
        return "Preparando";
    case ProgressPhase::Reading:
        return "Lendo os dados";
    case ProgressPhase::Layout:
        return "Montando as páginas";
    case ProgressPhase::Writing:
        return "Gravando";
    case ProgressPhase::Done:
        return "Concluído";
    }
    return "";
}

} // namespace

bool isTerminal(FILE *stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(fileno(stream)) != 0;
#endif
}

ProgressLine::ProgressLine(FILE *to, bool enabled) : m_to(to), m_enabled(enabled)
{
    if (m_enabled)
        g_line = this;
}

ProgressLine::~ProgressLine()
{
    erase();
    // A line constructed later may have taken g_line, and it must stay reachable.
    if (g_line == this)
        g_line = nullptr;
}

std::string ProgressLine::text(const Progress &p)
{
    const long long ms = p.elapsed().count();
    char buf[160];
    // Tenths are cut, not rounded: 12987 ms gives 12 and 9, shown as 12,9 s.
    std::snprintf(buf, sizeof buf, "ded063-map: %s, %" PRId64 " %s, %d %s, %lld,%lld s", phaseText(p.phase()), p.rows(),
                  p.rows() == 1 ? "linha" : "linhas", p.pages(), p.pages() == 1 ? "página" : "páginas", ms / 1000,
                  (ms / 100) % 10);
    return buf;
}

void ProgressLine::progressed(Progress &progress) noexcept
{
    if (!m_enabled)
        return;
    // Carriage return, the line, then erase to the end of the line.
    std::fprintf(m_to, "\r%s\033[K", text(progress).c_str());
    std::fflush(m_to);
    m_shown = true;
}

void ProgressLine::erase() noexcept
{
    // A disabled line never sets m_shown, so a redirected stream gets no escape codes.
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_to);
    std::fflush(m_to);
    m_shown = false;
}

void eraseProgressLine() noexcept
{
    if (g_line)
        g_line->erase();
}

// --- signals -----------------------------------------------------------

namespace {

std::atomic<Progress *> g_cancelled{nullptr};
volatile std::sig_atomic_t g_signal = 0;

#ifndef _WIN32
struct sigaction g_savedInt, g_savedTerm;

void onSignal(int sig)
{
    // The first one cancels; the handlers from before take the next one.
    g_signal = sig;
    sigaction(SIGINT, &g_savedInt, nullptr);
    sigaction(SIGTERM, &g_savedTerm, nullptr);
    if (Progress *p = g_cancelled.load())
        p->requestCancel();
}
#endif

} // namespace

CancelOnSignals::CancelOnSignals(Progress &progress)
{
    // A handler can interrupt any code, so an atomic that took a lock could deadlock there.
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<Progress *>::is_always_lock_free);
    // Stored before the handlers go in, so that the first signal finds a Progress to cancel.
    g_cancelled.store(&progress);
#ifndef _WIN32
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_savedInt);
    sigaction(SIGTERM, &sa, &g_savedTerm);
#endif
}

CancelOnSignals::~CancelOnSignals()
{
#ifndef _WIN32
    // After a signal, onSignal has already put the saved handlers back.
    if (!g_signal) {
        sigaction(SIGINT, &g_savedInt, nullptr);
        sigaction(SIGTERM, &g_savedTerm, nullptr);
    }
#endif
    g_cancelled.store(nullptr);
}

// The value outlives the object: run() reads it after unwinding, to choose between 143 and 130.
int CancelOnSignals::signalReceived()
{
    return g_signal;
}

} // namespace ded::cli
