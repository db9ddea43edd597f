#pragma once
// A page sink that hands the pages to another sink on a thread of its own,
// so that writing a page (shaping, compressing, writing the file) overlaps
// the layout of the next ones. The pages wait in a short queue: when the
// writer falls behind, the layout waits for it, so memory stays flat.
//
// The inner sink's begin() and end() run on the caller's thread, its page()
// on the writer's thread, one page at a time in order. It sees a copy of the
// document as it was when the page was handed over (pictures drawn so far
// included), never the layout's own, which goes on changing. A failure of
// the inner sink stops the writer; it is thrown from the next page() or from
// end(). Destroying the sink before end() (the layout failed) stops the
// writer and waits for it; pages not yet written are dropped.
#include "Layout.h"

#include <memory>

namespace ded::engine {

class BackgroundSink : public PageSink {
public:
    explicit BackgroundSink(PageSink &inner, int queuedPages = 8);
    ~BackgroundSink() override;
    BackgroundSink(const BackgroundSink &) = delete;
    BackgroundSink &operator=(const BackgroundSink &) = delete;

    void begin(const Document &doc) override;
    void page(const Document &doc, Page &&page) override;
    void end(const Document &doc) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ded::engine
