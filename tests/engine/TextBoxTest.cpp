// One-line data fields and sums keep their text inside their box in the laid
// out pages: a text that does not fit is cut with an ellipsis, left, right or
// centre aligned; a text that fits is printed whole; a memo still wraps.
#include "engine/Layout.h"
#include "engine/Template.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ded::engine;

namespace {

// A destination column of 22.5 mm with the SIF number right after it, a
// right-aligned weight and its sum, and a memo, as in the sales maps.
const char *kColumns = R"(
report cols
paper 210 100
margins 5 5 5 5
font family=Arial size=7
fields PAIS SIF PESO OBS
detail height=4
  field pais field=PAIS left=10 top=0 width=22.5
  field sif field=SIF left=33.2 top=0 width=10
  field centro field=PAIS left=50 top=0 width=22.5 align=center
  field peso field=PESO format="#,0.000;-#,0.000" left=80 top=0 width=12 align=right
  memo obs field=OBS left=100 top=0 width=22.5
summary height=5
  calc total sum=PESO reset=report format="#,0.000;-#,0.000" left=80 top=0 width=12 align=right
)";

struct Placed {
    QString text;
    double left, right;
};

std::vector<Placed> placedTexts(const Document &doc)
{
    std::vector<Placed> out;
    for (const Page &page : doc.pages)
        for (const Primitive &p : page.items)
            if (p.kind == Primitive::Text) {
                const TextMeasure m(doc.fonts[p.font]);
                out.push_back({p.text, p.x, p.x + m.width(p.text)});
            }
    return out;
}

TEST(TextBoxes, DataFieldsAndSumsStayInsideTheirBox)
{
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char *name;
        QString pais;
        double peso;
        bool cut; // the country does not fit 22.5 mm
    };
    const Case cases[] = {
        {"fits", QStringLiteral("Japão"), 158, false},
        {"the demo's longest", QStringLiteral("Emirados Árabes Unidos"), 1234.5, true},
        {"longer still", QStringLiteral("República Democrática Federal de São Tomé e Príncipe"), 1, true},
        {"one long word", QStringLiteral("Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), 2, true},
        {"weight wider than its column", QStringLiteral("Chile"), 123456789012.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto report = parseTemplate(kColumns, "cols");
        MemoryRowSource rows;
        rows.setFields({"PAIS", "SIF", "PESO", "OBS"});
        rows.addRow({c.pais, 4321, c.peso, c.pais});
        report->setPipeline(&rows);
        const Document doc = generate(*report);
        const std::vector<Placed> texts = placedTexts(doc);
        const auto box = [&](const char *name) {
            const Component &comp = report->component(QString::fromLatin1(name));
            // Pages are measured from the paper's corner: the 5 mm margin first.
            return std::pair<double, double>(5 + comp.left, 5 + comp.left + comp.width);
        };
        constexpr double eps = 1e-6;
        int countries = 0;
        for (const Placed &t : texts) {
            SCOPED_TRACE(t.text.toStdString());
            if (t.left >= 105)
                continue; // the memo, below
            const auto [l, r] = t.left < 38   ? box("pais")
                                : t.left < 50 ? box("sif")
                                : t.left < 80 ? box("centro")
                                              : box("peso");
            EXPECT_GE(t.left, l - eps);
            EXPECT_LE(t.right, r + eps);
            if (l == 15 || l == 55) {
                ++countries;
                EXPECT_EQ(t.text.endsWith(ellipsis), c.cut);
                EXPECT_TRUE(c.pais.startsWith(c.cut ? t.text.chopped(1) : t.text));
            }
        }
        EXPECT_EQ(countries, 2);
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const Placed &t) { return t.text == "4321"; }), 1);
        // The memo wraps the whole text inside its width, nothing cut.
        QStringList memo;
        for (const Placed &t : texts)
            if (t.left >= 105) {
                memo << t.text;
                EXPECT_LE(t.right, 127.5 + 1e-6) << t.text.toStdString();
            }
        EXPECT_EQ(memo.join(QString()).remove(' '), QString(c.pais).remove(' '));
    }
}

} // namespace
