#pragma once
// Reports laid out into pages instead of shown, and the pages read back as
// lines of text, so that tests check what a user would read on the page.
#include "driver/Ports.h"
#include "engine/Layout.h"
#include "engine/Model.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

namespace ded::test {

// An output port that lays out every report it receives (preview or print)
// with a fixed print time and keeps the pages.
class PagesOutput : public report::OutputPort {
public:
    std::vector<engine::Document> documents;

    std::unique_ptr<report::PreviewWindow> createPreview() override { return std::make_unique<Preview>(*this); }
    void print(engine::Report *report, const QString &) override { layOut(report); }

private:
    class Preview : public report::PreviewWindow {
    public:
        explicit Preview(PagesOutput &owner) : m_owner(owner) {}
        void execute(engine::Report *report, const QString &) override { m_owner.layOut(report); }

    private:
        PagesOutput &m_owner;
    };
    void layOut(engine::Report *report)
    {
        if (report)
            documents.push_back(engine::generate(*report, QDateTime(QDate(2026, 12, 1), QTime(8, 0))));
    }
};

// The texts of a page as lines: texts whose baselines lie within 1 mm of the
// line's first one form a line, joined by "|" from left to right.
inline QStringList pageLines(const engine::Page &page)
{
    std::vector<const engine::Primitive *> texts;
    for (const engine::Primitive &p : page.items)
        if (p.kind == engine::Primitive::Text && !p.text.isEmpty())
            texts.push_back(&p);
    std::stable_sort(texts.begin(), texts.end(), [](auto *a, auto *b) { return a->y < b->y; });
    QStringList lines;
    std::vector<const engine::Primitive *> line;
    auto flush = [&] {
        std::stable_sort(line.begin(), line.end(), [](auto *a, auto *b) { return a->x < b->x; });
        QStringList parts;
        for (auto *p : line)
            parts << p->text;
        if (!parts.isEmpty())
            lines << parts.join(QLatin1Char('|'));
        line.clear();
    };
    for (auto *p : texts) {
        if (!line.empty() && p->y - line.front()->y > 1.0)
            flush();
        line.push_back(p);
    }
    flush();
    return lines;
}

inline QStringList documentLines(const engine::Document &doc)
{
    QStringList out;
    for (const engine::Page &page : doc.pages)
        out << pageLines(page);
    return out;
}

// The first line that starts with `head`, or an empty string.
inline QString lineStartingWith(const QStringList &lines, const QString &head)
{
    for (const QString &l : lines)
        if (l.startsWith(head))
            return l;
    return QString();
}

} // namespace ded::test
