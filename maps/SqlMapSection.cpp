#include "SqlMapSection.h"

#include "PrintedColumns.h"

#include "db/Database.h"
#include "engine/Model.h"
#include "engine/Template.h"

#include <QFile>
#include <stdexcept>

namespace ded::maps {

QStringList loadStatement(const QString &file)
{
    QFile f(QStringLiteral(":/maps/sql/") + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("map statement not found: " + file.toStdString());
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // A file with CRLF endings gives the same lines as one with LF endings.
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

SqlMapSection::SqlMapSection(MapDefinition def)
    : m_def(std::move(def)), m_stored(loadStatement(m_def.statement)), m_query(QString::fromLatin1(db::kDataBase)),
      m_rows(m_query)
{
    m_query.setSql(m_stored);
    // The report walks the rows once; they are read as it goes.
    m_query.setFetchMode(db::FetchMode::Forward);
}

SqlMapSection::~SqlMapSection() = default;

engine::Report *SqlMapSection::report()
{
    if (!m_report) {
        m_report = engine::loadTemplate(m_def.reportName);
        m_report->setPipeline(&m_rows);
        m_report->printedColumns = printedColumnsOf(m_def.reportName);
    }
    return m_report.get();
}

void SqlMapSection::open(const report::SectionContext &ctx)
{
    m_query.close();
    if (m_def.beforeOpen)
        m_def.beforeOpen(ctx);
    // Setting the text closes the query; values of names still present carry over.
    // The statement is compiled once, when it is opened below.
    m_query.setSql(m_def.adjust ? m_def.adjust(m_stored, ctx.params) : m_stored);
    if (m_def.bind)
        m_def.bind(m_query, ctx.params);

    engine::Report &r = *report();
    // The document's title, as a saved PDF names it: the map and its period.
    r.title = ctx.texts.periodo.isEmpty() ? m_def.caption : m_def.caption + QStringLiteral(" - ") + ctx.texts.periodo;
    if (m_def.headerLabels)
        for (const auto &[label, text] : m_def.headerLabels(ctx))
            r.label(label).setText(text);
    if (m_def.headerChecks)
        for (const auto &[box, ticked] : m_def.headerChecks(ctx))
            r.checkBox(box).setChecked(ticked);
    if (m_def.prepareReport)
        m_def.prepareReport(r, ctx);

    m_query.open();
}

} // namespace ded::maps
