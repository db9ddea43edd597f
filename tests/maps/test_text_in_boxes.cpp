// The eight maps of the demo month laid out into pages: every text of a detail
// row's data field stays inside the field's box, and no text on a page runs
// into the text beside it on the same line. The demo's longest texts (the
// country "Emirados Árabes Unidos" among them) are in the maps' narrow
// columns. The stock map runs its five source maps; the verification listing
// lists every category, the products without a SIF group among them.
#include "MapPages.h"
#include "db/Database.h"
#include "driver/Driver.h"
#include "driver/MapRegistry.h"
#include "driver/PageHeader.h"
#include "engine/Layout.h"
#include "engine/Model.h"
#include "erp/erp_connect.h"
#include "erp/erp_db.h"
#include "maps/Registry.h"
#include "support/RecordingPorts.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace ded;

namespace {

// left and right bound the ink alone, while text keeps its blanks for the failure message.
struct Placed {
    QString text;
    double left, right, baseline;
};

// Texts on one line (baselines within 0.5 mm), left to right.
std::vector<std::vector<Placed>> linesOf(const engine::Document &doc, const engine::Page &page)
{
    std::vector<Placed> texts;
    for (const engine::Primitive &p : page.items)
        if (p.kind == engine::Primitive::Text && !p.text.trimmed().isEmpty()) {
            const engine::TextMeasure m(doc.fonts[p.font]);
            // Blanks at the ends take no ink.
            const QString ink = p.text.trimmed();
            // The leading blanks shift the ink to the right: in " 01 - Frigorífico" the ink starts
            // at index 1, so the width of one blank is added to p.x.
            const double lead = m.width(p.text.left(p.text.indexOf(ink)));
            texts.push_back({p.text, p.x + lead, p.x + lead + m.width(ink), p.y});
        }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Placed &a, const Placed &b) { return a.baseline < b.baseline; });
    std::vector<std::vector<Placed>> lines;
    for (const Placed &t : texts) {
        // The distance is taken from the line's first text, not from the one before, so a line
        // cannot creep down the page: baselines 10.0, 10.4 and 10.8 make two lines, as 10.8 is 0.8
        // below the first.
        if (lines.empty() || t.baseline - lines.back().front().baseline > 0.5)
            lines.emplace_back();
        lines.back().push_back(t);
    }
    // Sorting by left edge has to wait until the grouping is done, which relies on front() being
    // the topmost baseline.
    for (auto &l : lines)
        std::stable_sort(l.begin(), l.end(), [](const Placed &a, const Placed &b) { return a.left < b.left; });
    return lines;
}

TEST(DemoMapsPages, NoTextRunsIntoTheNextOne)
{
    test::ensureGuiApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
    erp::createSqliteDemo(path);
    erp::ConnectOptions o;
    o.where = QString::fromStdString(path);
    o.user = QStringLiteral("KELMO");
    auto conn = erp::openNative(o);
    // Declared after conn, whose handle it uses, and so destroyed before it; dir comes first of
    // all and removes the file last.
    db::Database database(QString::fromLatin1(db::kDataBase));
    database.attachHandle(conn->dbHandle());

    const auto base = [] {
        report::MapParams p;
        p.codigoEmpresa = 1;
        p.empresaTexto = QStringLiteral(" 01 - Frigorífico");
        p.dataInicial = QDate(2026, 11, 1);
        p.dataFinal = QDate(2026, 11, 30);
        p.dataInicialTexto = QStringLiteral("01/11/2026");
        p.dataFinalTexto = QStringLiteral("30/11/2026");
        return p;
    };
    struct Case {
        const char *section;
        std::function<void(report::MapParams &)> tick;
    };
    const Case cases[] = {
        {"abate", [](report::MapParams &p) { p.ckMapaAbate = true; }},
        {"recebimento-interestadual",
         [](report::MapParams &p) {
             p.ckMapaRecebimento = true;
             // This case sets both flags itself; the import case below leaves them as MapParams
             // has them. The check on produced then tells whether each choice reached its own
             // section.
             p.ckInterMapRec = true;
             p.ckImpMapRec = false;
         }},
        {"recebimento-importacao", [](report::MapParams &p) { p.ckMapaRecebimento = true; }},
        {"vendas-interestadual",
         [](report::MapParams &p) {
             p.ckMapaVendas = true;
             p.ckEstadualMapaVendas = true;
             p.ckInternacionalMapaVendas = false;
         }},
        {"vendas-internacional", [](report::MapParams &p) { p.ckMapaVendas = true; }},
        {"producao",
         [](report::MapParams &p) {
             p.ckMapaProducao = true;
             p.ckVisualizaSobras = true;
         }},
        {"estoque", [](report::MapParams &p) { maps::makeMapRegistry()->find(QStringLiteral("estoque"))->tick(p); }},
        {"verificacao",
         [](report::MapParams &p) {
             p.ckProdutos = true;
             p.numCategoriaProd = 0;
             p.ckSifBr = true;
         }},
    };
    // A detail field's texts: same font, and placed where the field's
    // alignment puts a text of its box.
    struct Box {
        QString name;
        engine::FontSpec font;
        engine::Align align;
        double left, right;
    };
    // A component's left counts from the page margin, while primitives carry page positions, so
    // the margin is added before the two are compared.
    const auto detailBoxes = [](engine::Report &r) {
        std::vector<Box> out;
        for (const auto &c : r.detail->components())
            if (c->kind() == engine::ComponentKind::DBText) {
                auto *t = static_cast<engine::DBText *>(c.get());
                const double l = r.page.marginLeft + t->left;
                out.push_back({t->name(), t->font, t->align, l, l + t->width});
            }
        return out;
    };
    bool sawEmirados = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        auto registry = maps::makeMapRegistry();
        test::FixedHeaderSource header(QStringLiteral("KELMO"), 1234);
        report::MapParams p = base();
        c.tick(p);
        report::RecordingPorts rec;
        engine::Document doc;
        // Layout runs inside the driver's output call, so doc is filled by the time runDriver
        // returns.
        rec.onOutput = [&](const QString &) {
            doc = engine::generate(*registry->find(QString::fromLatin1(c.section))->report());
        };
        auto ports = rec.ports();
        const QStringList produced =
            report::runDriver(p, *registry, ports, report::OutputMode::Preview, &header).produced;
        // A failed ASSERT ends the whole test, not just this case; the later cases are then not
        // run.
        ASSERT_EQ(produced, QStringList{QString::fromLatin1(c.section)}) << rec.events.join('|').toStdString();
        ASSERT_GT(doc.pageCount(), 0);
        const std::vector<Box> boxes = detailBoxes(*registry->find(QString::fromLatin1(c.section))->report());
        int inBoxes = 0;
        for (const engine::Page &page : doc.pages)
            for (const engine::Primitive &pr : page.items) {
                if (pr.kind != engine::Primitive::Text || pr.text.isEmpty())
                    continue;
                // Here the width takes in the blanks at the ends, unlike in linesOf, because the
                // whole text is what was placed in the box.
                const engine::TextMeasure m(doc.fonts[pr.font]);
                const double w = m.width(pr.text);
                for (const Box &b : boxes) {
                    // Distance from the text's anchor to the box's: left edge, right edge or
                    // centre. It is zero even for a text that is too wide: right-aligned in a box
                    // from 50 to 70, a text of width 25 sits at 45, and 45 + 25 - 70 = 0. The text
                    // is thus still matched to its box, and the check on the left edge (45 against
                    // 50) fails as it must.
                    const double anchor = b.align == engine::Align::Left    ? pr.x - b.left
                                          : b.align == engine::Align::Right ? pr.x + w - b.right
                                                                            : pr.x + w / 2 - (b.left + b.right) / 2;
                    // Nothing here asks which band a text came from: a heading with the same font
                    // and anchor is held to the box as well.
                    if (!(doc.fonts[pr.font] == b.font) || std::abs(anchor) > 1e-6)
                        continue;
                    ++inBoxes;
                    if (pr.text.startsWith(QStringLiteral("Emirados")))
                        sawEmirados = true;
                    EXPECT_GE(pr.x, b.left - 1e-6) << b.name.toStdString() << ": " << pr.text.toStdString();
                    EXPECT_LE(pr.x + w, b.right + 1e-6) << b.name.toStdString() << ": " << pr.text.toStdString();
                    // The first box that fits takes the text, so it is counted and checked once.
                    break;
                }
            }
        // Without a single match the checks above would pass without having compared anything.
        EXPECT_GT(inBoxes, 0);
        for (const engine::Page &page : doc.pages)
            for (const auto &line : linesOf(doc, page))
                for (size_t i = 0; i < line.size(); ++i) {
                    // Neighbours are enough: with the left edges in order, a text that reaches
                    // over a later one also reaches over the next. Texts may touch, within the
                    // rounding tolerance.
                    if (i + 1 < line.size())
                        EXPECT_LE(line[i].right, line[i + 1].left + 1e-6)
                            << "page " << page.number << ": \"" << line[i].text.toStdString() << "\" runs into \""
                            << line[i + 1].text.toStdString() << "\"";
                }
    }
    EXPECT_TRUE(sawEmirados) << "the demo's longest country is in the international map";
}

} // namespace
