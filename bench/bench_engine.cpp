// bench_engine: a dense grouped report with a memo column rendered to PDF by
// the engine (pages streamed into its PDF writer), against drawing the same
// primitives straight into a PDF with QPainter (QPdfWriter, the former
// device), measured in the same run. pglist_MB is what holding every page
// would cost; the engine's RSS no longer includes it. Each size runs in its own
// process so that its peak RSS is its own.
//
//     bench_engine            table for N = 100 and 2000 pages
//     bench_engine --run N    one size, one line of figures
#include "engine/Devices.h"
#include "engine/Template.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace ded::engine;

namespace {

// Field names here must match SyntheticRows::fieldNames. Lengths are in millimetres: 210 less two
// margins of 6.35 leaves 197.3, which the 197 wide lines just fit. The sums in the group footer
// restart with each group, while those in the summary have no reset and run over the whole report.
const char *kTemplate = R"(report bench
paper 210 297
margins 6.35 6.35 6.35 6.35
font family=Arial size=7
fields GRUPO SEQ CIDADE CATEGORIA QTD PESO MORTOS OBS
header height=12
  label titulo text="Relatório de Desempenho" left=100 top=2 width=96 size=12 bold align=right
  label empresa text="Empresa: FRIGORÍFICO EXEMPLO" left=0 top=7 width=100 italic
  line l1 left=0 top=11.5 width=197
group GRUPO
  groupheader height=8
    shape fundo left=0 top=0 width=197 height=4 fill=silver no-outline
    label lg text="Grupo:" left=1 top=0.5 width=12 bold align=right
    field g field=GRUPO left=14 top=0.5 width=30
    label c1 text="Seq" left=0 top=4.5 width=12 bold align=right
    label c2 text="Município" left=14 top=4.5 width=40 bold
    label c3 text="Categoria" left=56 top=4.5 width=30 bold
    label c4 text="Observação" left=88 top=4.5 width=40 bold
    label c5 text="Cabeças" left=130 top=4.5 width=15 bold align=right
    label c6 text="Peso" left=147 top=4.5 width=25 bold align=right
    label c7 text="Mortos" left=174 top=4.5 width=20 bold align=right
  groupfooter height=5
    line lf left=130 top=0.5 width=64
    calc s1 sum=QTD reset=group left=130 top=1 width=15 bold align=right
    calc s2 sum=PESO reset=group format="#,0.000;-#,0.000" left=147 top=1 width=25 bold align=right
    calc s3 sum=MORTOS reset=group left=174 top=1 width=20 bold align=right
detail height=3.704
  field d1 field=SEQ left=0 top=0 width=12 align=right
  field d2 field=CIDADE left=14 top=0 width=40
  field d3 field=CATEGORIA left=56 top=0 width=30
  memo d4 field=OBS left=88 top=0 width=40
  field d5 field=QTD left=130 top=0 width=15 align=right
  field d6 field=PESO format="#,0.000;-#,0.000" left=147 top=0 width=25 align=right
  field d7 field=MORTOS left=174 top=0 width=20 align=right
summary height=6
  label t text="TOTAL" left=0 top=1 width=12 bold align=right
  calc r1 sum=QTD left=130 top=1 width=15 bold align=right
  calc r2 sum=PESO format="#,0.000;-#,0.000" left=147 top=1 width=25 bold align=right
footer height=4
  line lp left=0 top=0.3 width=197
  label emissao text="Emissão:" left=110 top=0.8 width=12 align=right
  sysvar dt var=printdatetime left=123 top=0.8 width=25
  label pag text="Página: " left=175 top=0.8 width=12 align=right
  sysvar pg var=pagenumber left=188 top=0.8 width=8 bold
)";

// Generated rows: read one at a time, never stored.
class SyntheticRows : public RowSource {
public:
    explicit SyntheticRows(int count) : m_count(count) {}
    QStringList fieldNames() const override
    {
        // The position of a name is the index passed to value(), so this order and the switch
        // there must change together.
        return {"GRUPO", "SEQ", "CIDADE", "CATEGORIA", "QTD", "PESO", "MORTOS", "OBS"};
    }
    // Rewinding matters because runOne lays the same rows out twice. Values depend only on the row
    // number, so both passes see identical data.
    void first() override { m_i = 0; }
    void next() override { ++m_i; }
    bool eof() const override { return m_i >= m_count; }
    QVariant value(int index) const override
    {
        static const QString cidades[] = {"São José - SC", "Chapecó - SC", "Concórdia - SC", "Xanxerê - SC"};
        static const QString cats[] = {"BOVINO FÊMEA", "BOVINO MACHO", "SUINO FÊMEA", "SUINO MACHO"};
        // Two rows in four have no note, one has a short note and one a note long enough to wrap,
        // so row heights vary.
        static const QString obs[] = {
            {}, {}, "Observação curta", "Observação longa que quebra em duas linhas na coluna estreita"};
        switch (index) {
        case 0:
            // Rows 0 to 44 are "Grupo 0" and row 45 starts "Grupo 1".
            return QStringLiteral("Grupo %1").arg(m_i / 45);
        case 1:
            return m_i + 1;
        case 2:
            return cidades[m_i % 4];
        case 3:
            return cats[(m_i / 3) % 4];
        case 4:
            return 10 + m_i % 17;
        case 5:
            // Runs from 1234.5 to 2547.0. Every value is a multiple of 0.125, which binary holds
            // exactly, so the totals gather no rounding error.
            return 1234.5 + (m_i % 101) * 13.125;
        case 6:
            return m_i % 3;
        case 7:
            return obs[m_i % 4];
        }
        return {};
    }

private:
    int m_count;
    int m_i = 0;
};

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The floor: the same primitives straight into a PDF with QPainter.
double rawDraw(const Document &doc, const QString &file)
{
    // Started before the writer exists and read after the painter ends, so opening and finishing
    // the file both count.
    QElapsedTimer t;
    t.start();
    QPdfWriter w(file);
    w.setResolution(600);
    w.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's origin is the corner of the paper.
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    // Device units per millimetre at 600 dpi, about 23.62, so x = 100 lands at 2362.
    const double u = 600 / 25.4;
    std::vector<QFont> fonts;
    for (const FontSpec &f : doc.fonts)
        fonts.push_back(makeFont(f));
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        // The writer already starts on a first page; a call here for page 0 would leave a blank
        // one in front.
        if (i)
            w.newPage();
        int cur = -1;
        for (const Primitive &x : doc.pages[i].items) {
            switch (x.kind) {
            case Primitive::Text:
                // Sets the font only when it changes, starting afresh on each page.
                if (x.font != cur) {
                    p.setFont(fonts[x.font]);
                    cur = x.font;
                }
                p.setPen(Qt::black);
                p.drawText(QPointF(x.x * u, x.y * u), x.text);
                break;
            case Primitive::Line:
                // The pen width is taken as points of 1/72 inch: 0.5 becomes about 4.2 units.
                p.setPen(QPen(Qt::black, x.pen * 600 / 72));
                // For a line, w and h are the offset to its end point, so a horizontal line has h
                // = 0.
                p.drawLine(QPointF(x.x * u, x.y * u), QPointF((x.x + x.w) * u, (x.y + x.h) * u));
                break;
            case Primitive::Rect:
                p.fillRect(QRectF(x.x * u, x.y * u, x.w * u, x.h * u), QColor::fromRgba(x.fill));
                break;
            default:
                break;
            }
        }
    }
    // Ending the painter completes the PDF, so it has to come before the timer is read.
    p.end();
    return t.nsecsElapsed() / 1e9;
}

// The order of steps matters: the engine runs first and its peak memory is read at once, because
// the document built afterwards holds every page and the peak never goes down.
int runOne(int pages)
{
    QTemporaryDir dir;
    const int rowsPerPage = 45; // about one page per 45 rows with the memo lines
    // For 100 pages this gives 4500 rows. The report is handed a pointer to this object, which is
    // declared first and so outlives it.
    SyntheticRows rows(pages * rowsPerPage);
    auto report = parseTemplate(QString::fromUtf8(kTemplate), "bench");
    report->setPipeline(&rows);

    // Engine: pagination streaming into the PDF device, as Report::print()
    // does it; then pagination alone.
    QElapsedTimer t;
    t.start();
    writePdf(*report, dir.filePath("engine.pdf"));
    const double engine = t.nsecsElapsed() / 1e9;
    const double rssEngine = peakRssMb();
    t.restart();
    Document doc = generate(*report);
    const double layout = t.nsecsElapsed() / 1e9;

    size_t prims = 0, textBytes = 0;
    for (const Page &pg : doc.pages) {
        prims += pg.items.size();
        // Strings are UTF-16, two bytes per character, and capacity counts what is reserved, not
        // just what is used.
        for (const Primitive &x : pg.items)
            textBytes += size_t(x.text.capacity()) * 2;
    }
    const double pageListMb = (prims * sizeof(Primitive) + textBytes) / 1048576.0;

    // Draws pages that are already laid out, so this time has no pagination in it, while the
    // engine's time includes both.
    const double floor = rawDraw(doc, dir.filePath("floor.pdf"));
    // The parent process reads these eight fields by position, so their order must match the
    // indexes used in main.
    std::printf("%d %d %.3f %.3f %.3f %.1f %.1f %zu\n", pages, doc.pageCount(), layout, engine, floor, rssEngine,
                pageListMb, prims);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Only exactly "--run N" measures in this process; anything else prints the table.
    if (argc == 3 && QByteArray(argv[1]) == "--run")
        return runOne(std::atoi(argv[2]));

    std::printf("%8s %6s %9s %9s %9s %8s %7s %9s %9s\n", "N", "pages", "layout_s", "engine_s", "floor_s", "ratio",
                "pages/s", "rss_MB", "pglist_MB");
    for (int n : {100, 2000}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--run", QString::number(n)});
        // -1 removes the default 30 second limit, which a large run could exceed.
        child.waitForFinished(-1);
        const QStringList f = QString::fromLocal8Bit(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        // A child that crashed or failed to start leaves fewer than eight fields, so this also
        // guards the indexing below.
        if (f.size() < 8) {
            std::fprintf(stderr, "run %d failed: %s\n", n, child.readAllStandardError().constData());
            return 1;
        }
        const double engine = f[3].toDouble(), floor = f[4].toDouble(), rss = f[5].toDouble(), list = f[6].toDouble();
        // The ratio is engine time over floor time, so 2.00 means twice as long. Pages per second
        // uses the pages actually produced, which can differ from N.
        std::printf("%8d %6d %9.3f %9.3f %9.3f %8.2f %7.1f %9.1f %9.1f\n", n, f[1].toInt(), f[2].toDouble(), engine,
                    floor, engine / floor, f[1].toInt() / engine, rss, list);
    }
    return 0;
}
