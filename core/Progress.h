#pragma once
// Progress and cancel of one press, free of widgets. The code that runs the
// press (the window, the command-line tool) makes a Progress and makes it
// current on its thread with a ProgressScope; the layers below report to the
// current one and check it:
//   - the database layer counts the rows it reads and, while a statement runs
//     on the engine, polls the token and stops the statement on the engine
//     when a cancel was asked (SQLite's progress handler, PostgreSQL's cancel
//     request);
//   - the layout counts the pages and checks the token after each page;
//   - the driver names the map and the phase, and turns whatever error a
//     stopped statement gives into Cancelled.
// Everything runs on the press's thread except requestCancel(), which any
// thread and a signal handler may call (it only sets an atomic flag). The
// listener is called on the press's thread, at most once per interval, and
// never throws: a cancel always surfaces as Cancelled from checkpoint(), or
// from the row and page hooks, never from inside a listener.
//
// With no current Progress every hook is one thread-local read.
#include "SilentAbort.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace ded {

// A press stopped by the user: silent, like SilentAbort (every catcher of
// SilentAbort ends the action quietly), and told apart by the caller that
// needs it (the command-line tool's exit code).
class Cancelled : public SilentAbort {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

enum class ProgressPhase {
    Starting, // validating, before the first statement
    Reading,  // a map statement runs on the engine
    Layout,   // pages being laid out (rows still read as they are needed)
    Writing,  // the last pages and the end of the file or print job
    Done      // the pages are finished (the preview may show them)
};

class Progress;

class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    // Called on the press's thread; must not throw.
    virtual void progressed(Progress &progress) noexcept = 0;
};

class Progress {
public:
    using Clock = std::chrono::steady_clock;

    explicit Progress(ProgressListener *listener = nullptr,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(100))
        : m_listener(listener), m_interval(interval), m_start(Clock::now()), m_last(m_start)
    {
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Any thread, and async-signal-safe.
    void requestCancel() noexcept { m_cancel.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const noexcept { return m_cancel.load(std::memory_order_relaxed); }

    ProgressPhase phase() const noexcept { return m_phase; }
    std::int64_t rows() const noexcept { return m_rows; }
    int pages() const noexcept { return m_pages; }
    // The map being produced, as its section names it (UTF-8).
    const std::string &caption() const noexcept { return m_caption; }
    std::chrono::milliseconds elapsed() const noexcept
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start);
    }

    void setCaption(std::string caption) { m_caption = std::move(caption); }
    // A phase change reaches the listener at once.
    void setPhase(ProgressPhase phase) noexcept
    {
        if (phase == m_phase)
            return;
        m_phase = phase;
        notify();
    }
    // A layout starts (again): its pages are counted from zero.
    void layoutStarted() noexcept
    {
        m_pages = 0;
        m_phase = ProgressPhase::Layout;
        notify();
    }
    // One row read from the engine; throws Cancelled once a cancel was asked.
    void addRow()
    {
        ++m_rows;
        if ((m_rows & 63) == 0)
            poll();
        if (cancelRequested())
            throw Cancelled();
    }
    // One page laid out; throws Cancelled once a cancel was asked.
    void addPage()
    {
        ++m_pages;
        checkpoint();
    }
    // Calls the listener when its interval has passed; never throws. The
    // database layer calls it while the engine works.
    void poll() noexcept
    {
        if (!m_listener)
            return;
        const Clock::time_point now = Clock::now();
        if (now - m_last < m_interval)
            return;
        m_last = now;
        m_listener->progressed(*this);
    }
    void checkpoint()
    {
        poll();
        if (cancelRequested())
            throw Cancelled();
    }

private:
    void notify() noexcept
    {
        if (!m_listener)
            return;
        m_last = Clock::now();
        m_listener->progressed(*this);
    }

    ProgressListener *m_listener;
    std::chrono::milliseconds m_interval;
    Clock::time_point m_start, m_last;
    std::atomic<bool> m_cancel{false};
    ProgressPhase m_phase = ProgressPhase::Starting;
    std::int64_t m_rows = 0;
    int m_pages = 0;
    std::string m_caption;
};

namespace detail {
inline thread_local Progress *g_currentProgress = nullptr;
}

// The press's token on this thread, or null.
inline Progress *currentProgress() noexcept
{
    return detail::g_currentProgress;
}

// Makes a token current on this thread for its lifetime (nests).
class ProgressScope {
public:
    explicit ProgressScope(Progress &progress) : m_saved(detail::g_currentProgress)
    {
        detail::g_currentProgress = &progress;
    }
    ~ProgressScope() { detail::g_currentProgress = m_saved; }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    Progress *m_saved;
};

// Hooks for the layers below the press: no-ops without a current token.
inline void progressRow()
{
    if (Progress *p = currentProgress())
        p->addRow();
}
inline void progressPage()
{
    if (Progress *p = currentProgress())
        p->addPage();
}
inline void progressLayoutStarted() noexcept
{
    if (Progress *p = currentProgress())
        p->layoutStarted();
}
inline void progressPhase(ProgressPhase phase) noexcept
{
    if (Progress *p = currentProgress())
        p->setPhase(phase);
}
inline void progressCheckpoint()
{
    if (Progress *p = currentProgress())
        p->checkpoint();
}

} // namespace ded
