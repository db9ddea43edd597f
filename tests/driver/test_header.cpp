/*
 * Checks the texts and run-time pictures of a report's page header. The first two tests call the
 * text functions directly with parameter values and compare the strings. The BeforePrint tests
 * pass beforePrint a fake target, which stores labels, tags and images in maps, and a fake source,
 * which supplies the user, logo and SIF. Calling it twice on one pair of fakes shows what is
 * refreshed and what is done only once.
 */
#include "driver/PageHeader.h"

#include <QMap>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ded::report;

TEST(HeaderTexts, PeriodAndFilterTexts)
{
    MapParams p;
    p.dataInicialTexto = "01/03/2025";
    p.dataFinalTexto = "31/03/2025";
    EXPECT_EQ(periodoTexto(p), QStringLiteral("01/03/2025 à 31/03/2025"));

    // Without field texts (the command-line tool), the dates are formatted.
    MapParams q;
    // With the text fields left unset, the QDate values are used: day 1 of month 11 gives
    // "01/11/2026", zero-padded.
    q.dataInicial = QDate(2026, 11, 1);
    q.dataFinal = QDate(2026, 11, 30);
    EXPECT_EQ(periodoTexto(q), QStringLiteral("01/11/2026 à 30/11/2026"));

    // Code 0 prints the label alone; another code is put before it with " - ", so 12 still gets
    // its prefix although the label reads like "all".
    struct {
        double code;
        const char *label;
        const char *text;
    } cases[] = {
        {1234, "FRIGORIFICO", "1234 - FRIGORIFICO"},
        {0, "<Todos>", "<Todos>"},
        {0, "< Todos >", "< Todos >"},
        {12, "< Todas >", "12 - < Todas >"}, // whatever the lookup left on the label
    };
    for (const auto &c : cases)
        EXPECT_EQ(filtroTexto(c.code, c.label), QString::fromUtf8(c.text)) << c.code;

    p.numCategoria = 7;
    p.lbCategoria = "BOVINOS";
    p.lbDestino = "SP";
    const HeaderTexts t = headerTexts(p);
    EXPECT_EQ(t.categoriaSif, "7 - BOVINOS");
    EXPECT_EQ(t.grupoSif, "< Todos >");
    EXPECT_EQ(t.destino, "SP");
}

TEST(HeaderTexts, CompanyPicture)
{
    // The result is three characters wide: a sign position, then two digits padded with zero. So 1
    // gives " 01", -3 gives "-03", and 100, which needs a third digit, gives "###".
    struct {
        double code;
        const char *text;
    } cases[] = {
        {1, " 01"}, {12, " 12"}, {0, " 00"}, {-3, "-03"}, {99, " 99"}, {100, "###"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picture09(c.code), QString::fromLatin1(c.text)) << c.code;
    EXPECT_EQ(empresaTexto(1, "FRIGORÍFICO"), QStringLiteral(" 01 - FRIGORÍFICO"));
}

namespace {

struct FakeTarget : HeaderTarget {
    QMap<QString, QString> labels;
    QMap<QString, int> tags;
    QMap<QString, QImage> images;
    bool visible = true;
    void setLabelText(const QString &l, const QString &t) override { labels[l] = t; }
    bool imageVisible(const QString &) const override { return visible; }
    // value() returns 0 for an image that has no tag yet and does not insert an entry.
    int imageTag(const QString &i) const override { return tags.value(i); }
    void setImageTag(const QString &i, int t) override { tags[i] = t; }
    void setImage(const QString &i, const QImage &p) override { images[i] = p; }
};

struct FakeSource : HeaderSource {
    QString user = "ANA";
    QVariant sif;
    int logoCalls = 0;
    bool logoThrows = false;
    QString usuarioBanco() override { return user; }
    QImage logotipoEmpresa() override
    {
        // Counted before the throw, so a failed load also shows up as a call.
        ++logoCalls;
        if (logoThrows)
            throw std::runtime_error("bad picture");
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        return img;
    }
    QVariant sifEmpresa(double) override { return sif; }
};

// In order: the label for the user, the image for the logo, the label for the SIF.
const HeaderComponents kAbate{"pplNomeUsuarioMPAbate", "ppImageLogo", "ppLabel1"};

} // namespace

TEST(BeforePrint, LogoLoadedOnceUserAndSifSetEveryTime)
{
    // The same target serves both runs, so whatever the first run stored in it is there for the
    // second.
    FakeTarget t;
    t.labels["ppLabel1"] = "SIF:   0000";
    FakeSource s;
    s.sif = 2.0;
    beforePrint(t, kAbate, s, 1);
    EXPECT_EQ(t.labels["pplNomeUsuarioMPAbate"], QStringLiteral("Usuário: ANA"));
    EXPECT_EQ(t.labels["ppLabel1"], "SIF: 2");
    EXPECT_FALSE(t.images["ppImageLogo"].isNull());

    // Second run for the same report: no new logo, fresh user and SIF.
    s.user = "BETO";
    s.sif = QVariant(); // a company without SIF keeps the number printed before
    beforePrint(t, kAbate, s, 2);
    EXPECT_EQ(s.logoCalls, 1);
    EXPECT_EQ(t.labels["pplNomeUsuarioMPAbate"], QStringLiteral("Usuário: BETO"));
    EXPECT_EQ(t.labels["ppLabel1"], "SIF: 2");
}

TEST(BeforePrint, FailedLogoIsNotRetriedAndHiddenLogoNotLoaded)
{
    FakeTarget t;
    FakeSource s;
    s.logoThrows = true;
    EXPECT_NO_THROW(beforePrint(t, kAbate, s, 1));
    // The second call must neither throw nor ask the source again; logoCalls stays at 1.
    EXPECT_NO_THROW(beforePrint(t, kAbate, s, 1));
    EXPECT_EQ(s.logoCalls, 1);
    EXPECT_TRUE(t.images["ppImageLogo"].isNull());

    FakeTarget hidden;
    hidden.visible = false;
    FakeSource s2;
    beforePrint(hidden, kAbate, s2, 1);
    EXPECT_EQ(s2.logoCalls, 0);
    EXPECT_EQ(hidden.tags.value("ppImageLogo"), 0);
}

TEST(BeforePrint, SifTextKeepsTextValuesAndVerificationSkipsIt)
{
    FakeTarget t;
    FakeSource s;
    // A text SIF keeps its leading zeros, whereas the number 2.0 in the earlier test prints as
    // "2".
    s.sif = QStringLiteral("0012");
    beforePrint(t, kAbate, s, 1);
    EXPECT_EQ(t.labels["ppLabel1"], "SIF: 0012");

    FakeTarget v;
    s.sif = 5.0;
    beforePrint(v, kAbate, s, 1, /*withSif=*/false);
    // contains() is needed here, since operator[] on the map would create the label it looks for.
    EXPECT_FALSE(v.labels.contains("ppLabel1"));
}
