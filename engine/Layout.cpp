#include "Layout.h"

#include "DisplayFormat.h"
#include "core/Progress.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ded::engine {

// ---------------------------------------------------------------- measuring

QFont makeFont(const FontSpec &spec)
{
    // Hinting would fit glyph widths to the pixel grid of one resolution; without it, widths
    // measured at kMeasureDpi carry over to devices that draw at another.
    QFont f(spec.family);
    f.setPointSizeF(spec.size);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

namespace {
// A one-pixel image whose resolution is kMeasureDpi, so text is measured alike whatever the
// screen. QImage takes dots per metre, hence dpi / 0.0254. It is built once, on first use.
const QImage &measureDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}
constexpr double kPxToMm = 25.4 / kMeasureDpi;
} // namespace

struct TextMeasure::Impl {
    explicit Impl(const QFont &f) : metrics(f, &measureDevice()) {}
    QFontMetricsF metrics;
};

TextMeasure::TextMeasure(const FontSpec &spec) : d(std::make_shared<Impl>(makeFont(spec)))
{
    m_ascent = d->metrics.ascent() * kPxToMm;
    m_lineHeight = d->metrics.height() * kPxToMm;
}

double TextMeasure::width(const QString &text) const
{
    return d->metrics.horizontalAdvance(text) * kPxToMm;
}

QStringList TextMeasure::wrap(const QString &text, double width) const
{
    QStringList out;
    QString t = text;
    t.remove('\r');
    const QStringList paragraphs = t.split('\n');
    for (const QString &para : paragraphs) {
        if (para.isEmpty() || width <= 0 || this->width(para) <= width) {
            out << para;
            continue;
        }
        QString line;
        int i = 0;
        const int n = para.size();
        while (i < n) {
            // next word with its leading blanks
            int j = i;
            while (j < n && para[j] == ' ')
                ++j;
            while (j < n && para[j] != ' ')
                ++j;
            const QString piece = para.mid(i, j - i);
            const QString candidate = line + piece;
            if (this->width(candidate) <= width) {
                line = candidate;
                i = j;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
                // drop the blanks that ended the line
                while (i < n && para[i] == ' ')
                    ++i;
                continue;
            }
            // a word wider than the line: break between characters
            QString word = piece.trimmed();
            i = j;
            QString part;
            for (QChar c : word) {
                if (!part.isEmpty() && this->width(part + c) > width) {
                    out << part;
                    part.clear();
                }
                part += c;
            }
            line = part;
        }
        out << line;
    }
    return out;
}

QString TextMeasure::elide(const QString &text, double width) const
{
    if (this->width(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // Cut between characters, never inside a surrogate pair.
    for (qsizetype n = text.size() - 1; n > 0; --n) {
        if (text.at(n).isLowSurrogate())
            continue;
        const QString head = text.left(n).trimmed() + ellipsis;
        if (this->width(head) <= width)
            return head;
    }
    return this->width(ellipsis) <= width ? ellipsis : QString();
}

// ---------------------------------------------------------------- layout

namespace {

// A component with what the layout looked up for it once: its pipeline field,
// its font and its accumulator.
struct BoundComponent {
    Component *comp = nullptr;
    int field = -1; // pipeline field of data fields
    int font = -1;  // document font index of text components
    int calc = -1;  // accumulator of calc components
};

struct BoundBand {
    Band *band = nullptr;
    std::vector<BoundComponent> items;
    bool visible() const { return band && band->visible; }
};

// A page number whose text is only known when its band is placed on a page.
struct PendingPageNumber {
    size_t prim; // index into the band instance's primitives
    const SystemVariable *comp;
    int font;
};

struct BandInstance {
    double height = 0;
    std::vector<Primitive> prims;
    std::vector<PendingPageNumber> pageNumbers;
    int opensGroup = -1;  // group header of this group level
    int closesGroup = -1; // group footer of this group level
};

class Generator {
public:
    Generator(Report &r, PageSink &sink, const QDateTime &at) : m_report(r), m_sink(sink)
    {
        m_doc.reportName = r.name();
        m_doc.title = r.documentTitle();
        m_doc.pageWidth = r.page.pageWidth();
        m_doc.pageHeight = r.page.pageHeight();
        m_doc.orientation = r.page.orientation;
        m_doc.printedAt = at.isValid() ? at : defaultPrintTime();
        m_printDate = formatDateTime(m_doc.printedAt, QStringLiteral("dd/mm/yyyy"));
        m_printDateTime = formatDateTime(m_doc.printedAt, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }

    void run();

private:
    Report &m_report;
    PageSink &m_sink;
    Document m_doc; // page size, fonts, pictures; no pages
    RowSource *m_rows = nullptr;
    std::vector<TextMeasure> m_measures;
    std::vector<double> m_sums;
    std::vector<int> m_calcGroup; // group level that resets each accumulator; -1 report
    QString m_printDate, m_printDateTime;

    BoundBand m_header, m_detail, m_footer, m_summary;
    std::vector<BoundBand> m_groupHeaders, m_groupFooters;
    std::vector<int> m_groupFields;

    // rows
    bool m_useSnapshot = false;
    QVariantList m_snapshot; // previous row, for group footers and the summary
    std::vector<int> m_snapshotFields;
    std::vector<QVariant> m_groupKeys; // per group level, value of the open group

    // page state
    Page m_page;
    bool m_pageOpen = false;
    int m_pageCount = 0;
    double m_y = 0, m_bodyTop = 0, m_bodyBottom = 0;
    std::vector<char> m_headerPlaced;            // per group level
    std::vector<BandInstance> m_lastGroupHeader; // per group level, for reprints

    // keep-together buffer
    int m_keepLevel = -1; // group level being buffered
    bool m_buffering = false;
    std::vector<BandInstance> m_pending;
    double m_pendingHeight = 0;

    int fontIndex(const FontSpec &f);
    int pictureIndex(const QImage &picture);
    BoundBand bind(Band *b);
    void bindBands();
    void prepareSnapshot();

    BandInstance render(const BoundBand &b, bool fromSnapshot);
    void renderText(BandInstance &bi, const BoundComponent &it, bool fromSnapshot);
    void renderMemo(BandInstance &bi, const BoundComponent &it, bool fromSnapshot);
    static void renderLine(BandInstance &bi, const Line &l);
    static void renderShape(BandInstance &bi, const Shape &s);
    void renderImage(BandInstance &bi, const Image &im);
    static void renderCheckBox(BandInstance &bi, const CheckBox &box);
    void addText(BandInstance &bi, const TextComponent &c, int font, const QString &text);
    QString keepInBox(const QString &text, const TextComponent &c, int font) const;
    QVariant fieldValue(int field, bool fromSnapshot) const;

    void walkRows();
    size_t changedLevel() const;
    void openGroups(size_t from);
    void closeGroups(size_t from);
    void accumulate();

    void startPage();
    void finishPage();
    void place(BandInstance bi);
    void placeDirect(BandInstance &bi);
    void pushBand(BandInstance bi);
    void flushPending();
    void resolvePageNumbers(BandInstance &bi);
};

int Generator::fontIndex(const FontSpec &f)
{
    for (size_t i = 0; i < m_doc.fonts.size(); ++i)
        if (m_doc.fonts[i] == f)
            return int(i);
    if (m_doc.fonts.size() >= 255)
        throw EngineError(QStringLiteral("report %1: too many fonts").arg(m_report.name()));
    m_doc.fonts.push_back(f);
    m_measures.emplace_back(f);
    return int(m_doc.fonts.size() - 1);
}

// One entry per distinct picture: a logo printed on every page is stored once.
int Generator::pictureIndex(const QImage &picture)
{
    for (size_t i = 0; i < m_doc.pictures.size(); ++i)
        if (m_doc.pictures[i].cacheKey() == picture.cacheKey())
            return int(i);
    m_doc.pictures.push_back(picture);
    return int(m_doc.pictures.size() - 1);
}

BoundBand Generator::bind(Band *b)
{
    BoundBand bound;
    bound.band = b;
    if (!b)
        return bound;
    for (const auto &up : b->components()) {
        Component *c = up.get();
        BoundComponent it;
        it.comp = c;
        switch (c->kind()) {
        case ComponentKind::Label:
        case ComponentKind::SystemVariable:
            it.font = fontIndex(static_cast<TextComponent *>(c)->font);
            break;
        case ComponentKind::DBText:
        case ComponentKind::Memo: {
            auto *d = static_cast<DBText *>(c);
            it.font = fontIndex(d->font);
            it.field = m_rows ? m_rows->fieldIndex(d->field) : -1;
            break;
        }
        case ComponentKind::Calc: {
            auto *k = static_cast<Calc *>(c);
            it.font = fontIndex(k->font);
            it.field = m_rows ? m_rows->fieldIndex(k->field) : -1;
            it.calc = int(m_sums.size());
            m_sums.push_back(0);
            int level = -1;
            if (k->reset == ResetOn::Group) {
                const QString g = k->resetGroup.isEmpty() && b->group ? b->group->field : k->resetGroup;
                for (size_t i = 0; i < m_report.groups.size(); ++i)
                    if (m_report.groups[i]->field.compare(g, Qt::CaseInsensitive) == 0)
                        level = int(i);
            }
            m_calcGroup.push_back(level);
            break;
        }
        default:
            break;
        }
        bound.items.push_back(it);
    }
    return bound;
}

// Binds every band in print order, so that fonts are numbered as they first
// appear; every font is known before the first page.
void Generator::bindBands()
{
    m_header = bind(m_report.header.get());
    m_footer = bind(m_report.footer.get());
    for (const auto &g : m_report.groups) {
        m_groupHeaders.push_back(bind(g->header.get()));
        m_groupFields.push_back(m_rows ? m_rows->fieldIndex(g->field) : -1);
    }
    m_detail = bind(m_report.detail.get());
    for (const auto &g : m_report.groups)
        m_groupFooters.push_back(bind(g->footer.get()));
    m_summary = bind(m_report.summary.get());
    const size_t ng = m_report.groups.size();
    m_headerPlaced.assign(ng, 0);
    m_lastGroupHeader.assign(ng, BandInstance());
    m_groupKeys.assign(ng, QVariant());
    // The first kept group level (outermost) buffers its bands.
    for (size_t g = 0; g < ng; ++g)
        if (m_report.groups[g]->keepTogether) {
            m_keepLevel = int(g);
            break;
        }
}

// Data fields in group footers and the summary print the last row of their
// group: keep a copy of the previous row's fields they use.
void Generator::prepareSnapshot()
{
    auto collect = [&](const BoundBand &bound) {
        for (const BoundComponent &it : bound.items)
            if ((it.comp->kind() == ComponentKind::DBText || it.comp->kind() == ComponentKind::Memo) && it.field >= 0)
                m_snapshotFields.push_back(it.field);
    };
    for (const auto &bound : m_groupFooters)
        collect(bound);
    collect(m_summary);
    m_useSnapshot = !m_snapshotFields.empty();
    if (m_useSnapshot)
        m_snapshot.resize(m_rows->fieldNames().size());
}

QVariant Generator::fieldValue(int field, bool fromSnapshot) const
{
    if (field < 0 || !m_rows)
        return {};
    if (fromSnapshot)
        return field < m_snapshot.size() ? m_snapshot[field] : QVariant();
    if (m_rows->eof())
        return {};
    return m_rows->value(field);
}

// A data field or sum on one line keeps its text inside its box: a text
// wider than the box is cut with an ellipsis, whatever its alignment, so it
// never runs into the next column. Memos wrap instead.
QString Generator::keepInBox(const QString &text, const TextComponent &c, int font) const
{
    if (c.width <= 0 || text.isEmpty())
        return text;
    return m_measures[size_t(font)].elide(text, c.width);
}

void Generator::addText(BandInstance &bi, const TextComponent &c, int font, const QString &text)
{
    const TextMeasure &m = m_measures[size_t(font)];
    double x = c.left;
    // With left 10, width 50 and text 20 wide, right alignment gives x 40 and centring 25. Empty
    // text keeps x at c.left, which resolvePageNumbers relies on.
    if (c.align != Align::Left && !text.isEmpty()) {
        const double w = m.width(text);
        x = c.align == Align::Right ? c.left + c.width - w : c.left + (c.width - w) / 2;
    }
    Primitive p;
    p.kind = Primitive::Text;
    p.font = static_cast<unsigned char>(font);
    p.x = x;
    p.y = c.top + m.ascent();
    p.color = c.font.color.rgba();
    p.text = text;
    bi.prims.push_back(std::move(p));
}

// Labels, data fields, sums and system variables: one line of text, on its
// background when it has one.
void Generator::renderText(BandInstance &bi, const BoundComponent &it, bool fromSnapshot)
{
    Component *c = it.comp;
    auto *tc = static_cast<TextComponent *>(c);
    if (tc->background.isValid()) {
        Primitive r;
        r.kind = Primitive::Rect;
        r.x = c->left;
        r.y = c->top;
        r.w = c->width;
        r.h = c->height > 0 ? c->height : m_measures[size_t(it.font)].lineHeight();
        r.fill = tc->background.rgba();
        bi.prims.push_back(r);
    }
    QString text;
    switch (c->kind()) {
    case ComponentKind::Label:
        text = static_cast<Label *>(c)->text();
        text.replace('\n', ' ');
        break;
    case ComponentKind::DBText:
        text = formatValue(fieldValue(it.field, fromSnapshot), static_cast<DBText *>(c)->displayFormat);
        text = keepInBox(text, *tc, it.font);
        break;
    case ComponentKind::Calc:
        text = formatValue(m_sums[size_t(it.calc)], static_cast<Calc *>(c)->displayFormat);
        text = keepInBox(text, *tc, it.font);
        break;
    default: {
        auto *sv = static_cast<SystemVariable *>(c);
        if (sv->variable == SysVar::PageNumber)
            bi.pageNumbers.push_back({bi.prims.size(), sv, it.font});
        else
            text = sv->variable == SysVar::PrintDate ? m_printDate : m_printDateTime;
        break;
    }
    }
    addText(bi, *tc, it.font, text);
}

void Generator::renderMemo(BandInstance &bi, const BoundComponent &it, bool fromSnapshot)
{
    auto *mc = static_cast<Memo *>(it.comp);
    const TextMeasure &m = m_measures[size_t(it.font)];
    const QString text = formatValue(fieldValue(it.field, fromSnapshot), mc->displayFormat);
    if (text.isEmpty())
        return;
    const QStringList lines = m.wrap(text, mc->width);
    const double lh = m.lineHeight();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        double x = mc->left;
        if (mc->align != Align::Left) {
            const double w = m.width(lines[i]);
            x = mc->align == Align::Right ? mc->left + mc->width - w : mc->left + (mc->width - w) / 2;
        }
        Primitive p;
        p.kind = Primitive::Text;
        p.font = static_cast<unsigned char>(it.font);
        p.x = x;
        p.y = mc->top + i * lh + m.ascent();
        p.color = mc->font.color.rgba();
        p.text = lines[i];
        bi.prims.push_back(std::move(p));
    }
    const double needed = mc->top + std::max(mc->height, lines.size() * lh);
    bi.height = std::max(bi.height, needed);
}

void Generator::renderLine(BandInstance &bi, const Line &l)
{
    Primitive p;
    p.kind = Primitive::Line;
    p.x = l.left;
    p.y = l.top;
    p.w = l.vertical ? 0 : l.width;
    // A vertical line without a height takes its width as length, because drawPage reads an h of 0
    // as horizontal.
    p.h = l.vertical ? (l.height > 0 ? l.height : l.width) : 0;
    p.pen = l.weight;
    p.color = l.color.rgba();
    bi.prims.push_back(p);
}

void Generator::renderShape(BandInstance &bi, const Shape &s)
{
    Primitive p;
    p.kind = Primitive::Rect;
    p.x = s.left;
    p.y = s.top;
    p.w = s.width;
    p.h = s.height;
    // An invalid QColor still has an opaque black rgba value, so it is replaced by 0, whose zero
    // alpha drawPage takes as no fill.
    p.fill = s.fill.isValid() ? s.fill.rgba() : 0;
    p.outline = s.outline;
    p.pen = s.weight;
    p.color = s.outlineColor.rgba();
    bi.prims.push_back(p);
}

void Generator::renderImage(BandInstance &bi, const Image &im)
{
    if (im.picture().isNull())
        return;
    Primitive p;
    p.kind = Primitive::Picture;
    p.x = im.left;
    p.y = im.top;
    p.w = im.width;
    p.h = im.height;
    p.picture = pictureIndex(im.picture());
    bi.prims.push_back(std::move(p));
}

void Generator::renderCheckBox(BandInstance &bi, const CheckBox &box)
{
    Primitive p;
    p.kind = Primitive::Check;
    p.x = box.left;
    p.y = box.top;
    p.w = box.width;
    p.h = box.height > 0 ? box.height : box.width;
    p.checked = box.isChecked();
    bi.prims.push_back(p);
}

BandInstance Generator::render(const BoundBand &bound, bool fromSnapshot)
{
    BandInstance bi;
    bi.height = bound.band->height;
    for (const BoundComponent &it : bound.items) {
        Component *c = it.comp;
        if (!c->visible)
            continue;
        switch (c->kind()) {
        case ComponentKind::Label:
        case ComponentKind::DBText:
        case ComponentKind::Calc:
        case ComponentKind::SystemVariable:
            renderText(bi, it, fromSnapshot);
            break;
        case ComponentKind::Memo:
            renderMemo(bi, it, fromSnapshot);
            break;
        case ComponentKind::Line:
            renderLine(bi, *static_cast<Line *>(c));
            break;
        case ComponentKind::Shape:
            renderShape(bi, *static_cast<Shape *>(c));
            break;
        case ComponentKind::Image:
            renderImage(bi, *static_cast<Image *>(c));
            break;
        case ComponentKind::CheckBox:
            renderCheckBox(bi, *static_cast<CheckBox *>(c));
            break;
        }
    }
    return bi;
}

void Generator::resolvePageNumbers(BandInstance &bi)
{
    for (const PendingPageNumber &d : bi.pageNumbers) {
        Primitive &p = bi.prims[d.prim];
        const QString text = QString::number(m_page.number);
        p.text = text;
        const SystemVariable &c = *d.comp;
        if (c.align != Align::Left) {
            const double w = m_measures[size_t(d.font)].width(text);
            const double x = c.align == Align::Right ? c.left + c.width - w : c.left + (c.width - w) / 2;
            p.x += x - c.left; // p.x already holds the page offset plus c.left
        }
    }
}

void Generator::startPage()
{
    m_page = Page();
    m_page.number = ++m_pageCount;
    m_pageOpen = true;
    const PageSetup &ps = m_report.page;
    m_y = ps.marginTop;
    const double footerH = m_footer.visible() ? m_footer.band->height : 0;
    m_bodyBottom = ps.pageHeight() - ps.marginBottom - footerH;
    if (m_header.visible()) {
        BandInstance h = render(m_header, false);
        placeDirect(h);
    }
    m_bodyTop = m_y;
    // Groups that continue on this page print their header again.
    for (size_t g = 0; g < m_headerPlaced.size(); ++g) {
        if (!m_headerPlaced[g] || !m_report.groups[g]->reprintHeader)
            continue;
        BandInstance copy = m_lastGroupHeader[g];
        copy.opensGroup = -1;
        placeDirect(copy);
    }
}

// Puts the footer on the page and hands the page to the sink.
void Generator::finishPage()
{
    if (!m_pageOpen)
        return;
    if (m_footer.visible()) {
        BandInstance f = render(m_footer, false);
        const PageSetup &ps = m_report.page;
        m_y = ps.pageHeight() - ps.marginBottom - m_footer.band->height;
        placeDirect(f);
    }
    m_pageOpen = false;
    m_sink.page(m_doc, std::move(m_page));
    m_page = Page();
    progressPage(); // throws Cancelled when the press was cancelled
}

// Puts a band at the current position without any page-break check.
void Generator::placeDirect(BandInstance &bi)
{
    const double dx = m_report.page.marginLeft;
    const double dy = m_y;
    for (Primitive &p : bi.prims) {
        p.x += dx;
        p.y += dy;
    }
    resolvePageNumbers(bi);
    auto &items = m_page.items;
    items.insert(items.end(), std::make_move_iterator(bi.prims.begin()), std::make_move_iterator(bi.prims.end()));
    m_y += bi.height;
}

// Puts a band in the page flow: a band that does not fit the rest of the page
// moves to the next one; a band taller than a whole page is cut between its
// primitives and continues on the following pages.
void Generator::place(BandInstance bi)
{
    if (bi.opensGroup >= 0) {
        m_lastGroupHeader[size_t(bi.opensGroup)] = bi;
    }
    const bool fitsAPage = bi.height <= m_bodyBottom - m_bodyTop + 1e-6;
    if (m_y + bi.height > m_bodyBottom + 1e-6 && m_y > m_bodyTop + 1e-6 && fitsAPage) {
        // the header of a group that is just opening is not reprinted for it
        if (bi.opensGroup >= 0)
            m_headerPlaced[size_t(bi.opensGroup)] = 0;
        finishPage();
        startPage();
    }
    while (m_y + bi.height > m_bodyBottom + 1e-6) {
        const double cut = m_bodyBottom - m_y;
        if (cut <= 0)
            break; // page has no room at all for a body: print as is
        BandInstance first, rest;
        first.height = cut;
        rest.height = bi.height - cut;
        for (size_t i = 0; i < bi.prims.size(); ++i) {
            Primitive &p = bi.prims[i];
            // text by its baseline; other primitives by their top edge
            const double bottom =
                p.kind == Primitive::Text ? p.y : p.y + (p.kind == Primitive::Line ? 0 : std::min(p.h, cut));
            const bool here = p.kind == Primitive::Text ? bottom <= cut : p.y < cut;
            if (here) {
                first.prims.push_back(std::move(p));
            } else {
                p.y -= cut;
                rest.prims.push_back(std::move(p));
            }
        }
        placeDirect(first);
        finishPage();
        startPage();
        bi = std::move(rest);
    }
    if (bi.opensGroup >= 0)
        m_headerPlaced[size_t(bi.opensGroup)] = 1;
    if (bi.closesGroup >= 0)
        m_headerPlaced[size_t(bi.closesGroup)] = 0;
    placeDirect(bi);
}

// Sends a band to the page flow, or to the keep-together buffer while a kept
// group is open.
void Generator::pushBand(BandInstance bi)
{
    if (!m_buffering) {
        place(std::move(bi));
        return;
    }
    m_pendingHeight += bi.height;
    m_pending.push_back(std::move(bi));
    const double body = m_bodyBottom - m_bodyTop;
    if (m_pendingHeight > body + 1e-6) {
        // Cannot be kept together on any page: start it on a fresh page and
        // let it flow.
        if (m_y > m_bodyTop + 1e-6) {
            finishPage();
            startPage();
        }
        m_buffering = false;
        std::vector<BandInstance> pending = std::move(m_pending);
        m_pending.clear();
        m_pendingHeight = 0;
        for (auto &p : pending)
            place(std::move(p));
    }
}

void Generator::flushPending()
{
    if (!m_buffering)
        return;
    m_buffering = false;
    if (m_y + m_pendingHeight > m_bodyBottom + 1e-6 && m_y > m_bodyTop + 1e-6) {
        finishPage();
        startPage();
    }
    std::vector<BandInstance> pending = std::move(m_pending);
    m_pending.clear();
    m_pendingHeight = 0;
    for (auto &p : pending)
        place(std::move(p));
}

// Footers of the open groups from the innermost down to level `from`.
void Generator::closeGroups(size_t from)
{
    for (size_t g = m_groupFooters.size(); g-- > from;) {
        if (m_groupFooters[g].visible()) {
            BandInstance f = render(m_groupFooters[g], m_useSnapshot);
            f.closesGroup = int(g);
            pushBand(std::move(f));
        } else {
            m_headerPlaced[g] = 0;
        }
        if (int(g) == m_keepLevel)
            flushPending();
    }
}

// New groups from level `from` inwards: their sums restart, the kept level
// starts buffering, their headers print.
void Generator::openGroups(size_t from)
{
    for (size_t g = from; g < m_groupHeaders.size(); ++g) {
        m_groupKeys[g] = m_rows->value(m_groupFields[g]);
        for (size_t k = 0; k < m_sums.size(); ++k)
            if (m_calcGroup[k] == int(g))
                m_sums[k] = 0;
        if (int(g) == m_keepLevel) {
            m_buffering = true;
            m_pending.clear();
            m_pendingHeight = 0;
        }
        if (m_groupHeaders[g].visible()) {
            BandInstance h = render(m_groupHeaders[g], false);
            h.opensGroup = int(g);
            pushBand(std::move(h));
        } else {
            m_headerPlaced[g] = 0;
        }
    }
}

// Outermost group level whose key changed with the current row; the number
// of levels when none did.
size_t Generator::changedLevel() const
{
    for (size_t g = 0; g < m_groupKeys.size(); ++g)
        if (m_rows->value(m_groupFields[g]) != m_groupKeys[g])
            return g;
    return m_groupKeys.size();
}

// Adds the current row to every sum.
void Generator::accumulate()
{
    auto add = [&](const BoundBand &bound) {
        for (const BoundComponent &it : bound.items)
            if (it.calc >= 0 && it.field >= 0) {
                const QVariant v = m_rows->value(it.field);
                if (!v.isNull())
                    m_sums[size_t(it.calc)] += v.toDouble();
            }
    };
    add(m_header);
    add(m_detail);
    add(m_footer);
    add(m_summary);
    for (const auto &bound : m_groupHeaders)
        add(bound);
    for (const auto &bound : m_groupFooters)
        add(bound);
}

void Generator::walkRows()
{
    bool firstRow = true;
    for (m_rows->first(); !m_rows->eof(); m_rows->next()) {
        size_t level = 0;
        if (!firstRow) {
            level = changedLevel();
            if (level < m_groupKeys.size())
                closeGroups(level);
        }
        openGroups(level);
        firstRow = false;
        accumulate();
        if (m_detail.visible())
            pushBand(render(m_detail, false));
        if (m_useSnapshot) {
            for (int f : m_snapshotFields)
                m_snapshot[f] = m_rows->value(f);
        }
    }
    if (!firstRow)
        closeGroups(0);
}

void Generator::run()
{
    m_rows = m_report.pipeline();
    bindBands();
    prepareSnapshot();
    progressLayoutStarted();
    m_sink.begin(m_doc);
    startPage();
    if (m_rows)
        walkRows();
    else if (m_detail.visible())
        pushBand(render(m_detail, false));
    if (m_summary.visible())
        pushBand(render(m_summary, m_useSnapshot));
    flushPending();
    finishPage();
    progressPhase(ProgressPhase::Writing);
    m_sink.end(m_doc);
    // A cancel that came while the last pages were written still counts:
    // the caller keeps nothing of this run.
    progressCheckpoint();
    progressPhase(ProgressPhase::Done);
}

// Keeps every page, for the callers that page back and forth.
class CollectingSink : public PageSink {
public:
    explicit CollectingSink(Document &doc) : m_doc(doc) {}
    void page(const Document &, Page &&page) override { m_doc.pages.push_back(std::move(page)); }
    void end(const Document &doc) override
    {
        // The layout's document has no pages, so the assignment would wipe those collected; they
        // are set aside and put back. Until this call the collected document lacks its fonts,
        // pictures and page size.
        std::vector<Page> pages = std::move(m_doc.pages);
        m_doc = doc;
        m_doc.pages = std::move(pages);
    }

private:
    Document &m_doc;
};

} // namespace

QDateTime defaultPrintTime()
{
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
    if (ok && epoch >= 0) {
        // Whole seconds of the local clock, as a print time read from it would be.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(epoch);
        return QDateTime(at.date(), at.time());
    }
    return QDateTime::currentDateTime();
}

void generate(Report &report, PageSink &sink, const QDateTime &printedAt)
{
    if (report.beforePrint())
        report.beforePrint()(report);
    ++report.m_generations;
    report.checkFields();
    Generator g(report, sink, printedAt);
    g.run();
}

Document generate(Report &report, const QDateTime &printedAt)
{
    Document doc;
    CollectingSink sink(doc);
    generate(report, sink, printedAt);
    return doc;
}

} // namespace ded::engine
