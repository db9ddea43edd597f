#include "BackgroundSink.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace ded::engine {

struct BackgroundSink::Impl {
    PageSink &inner;
    const size_t queued;
    std::thread writer;

    std::mutex mutex;
    std::condition_variable work;  // a page arrived, or the writer is to finish or stop
    std::condition_variable space; // a page was taken, or the writer left
    struct Item {
        std::shared_ptr<const Document> doc;
        Page page;
    };
    std::deque<Item> pages;
    bool finishing = false; // end(): write what is queued, then leave
    bool stopping = false;  // destroyed early: leave now
    bool gone = false;      // the writer left its loop
    std::exception_ptr failure;

    // The caller's thread only: the document as last handed over.
    std::shared_ptr<const Document> snapshot;

    Impl(PageSink &sink, size_t n) : inner(sink), queued(n) {}

    void run()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock<std::mutex> lock(mutex);
                work.wait(lock, [this] { return !pages.empty() || finishing || stopping; });
                if (stopping || pages.empty())
                    break;
                item = std::move(pages.front());
                pages.pop_front();
            }
            space.notify_one();
            try {
                inner.page(*item.doc, std::move(item.page));
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                failure = std::current_exception();
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            gone = true;
            pages.clear();
        }
        space.notify_all();
    }

    void stop()
    {
        if (!writer.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        work.notify_one();
        writer.join();
    }

    // Throws the writer's failure (again on every later call).
    void rethrow(std::unique_lock<std::mutex> &lock)
    {
        if (!failure)
            return;
        const std::exception_ptr f = failure;
        lock.unlock();
        stop();
        std::rethrow_exception(f);
    }

    // The layout's document without its pages, copied again only when it
    // has changed (a new picture, as pages are laid out).
    std::shared_ptr<const Document> documentOf(const Document &doc)
    {
        if (!snapshot || snapshot->pictures.size() != doc.pictures.size() || snapshot->fonts.size() != doc.fonts.size())
            snapshot = std::make_shared<const Document>(doc.withoutPages());
        return snapshot;
    }
};

BackgroundSink::BackgroundSink(PageSink &inner, int queuedPages)
    : d(std::make_unique<Impl>(inner, size_t(std::max(queuedPages, 1))))
{
}

BackgroundSink::~BackgroundSink()
{
    d->stop();
}

void BackgroundSink::begin(const Document &doc)
{
    d->inner.begin(doc);
    d->writer = std::thread([this] { d->run(); });
}

void BackgroundSink::page(const Document &doc, Page &&page)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->rethrow(lock);
    if (!d->writer.joinable()) {
        // Never begun: the pages are written here.
        lock.unlock();
        d->inner.page(doc, std::move(page));
        return;
    }
    lock.unlock();
    std::shared_ptr<const Document> snapshot = d->documentOf(doc);
    lock.lock();
    d->space.wait(lock, [this] { return d->pages.size() < d->queued || d->gone; });
    d->rethrow(lock);
    if (d->gone)
        return;
    d->pages.push_back({std::move(snapshot), std::move(page)});
    lock.unlock();
    d->work.notify_one();
}

void BackgroundSink::end(const Document &doc)
{
    if (d->writer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->finishing = true;
        }
        d->work.notify_one();
        d->writer.join();
    }
    std::unique_lock<std::mutex> lock(d->mutex);
    d->rethrow(lock);
    lock.unlock();
    d->inner.end(doc);
}

} // namespace ded::engine
