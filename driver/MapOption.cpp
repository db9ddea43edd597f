/*
 * Turns option text into snapshot values and checks codes against the database. An option works in
 * two steps: its set function parses the text into a MapParams member, and its check function
 * later reads that member back and fills in the matching description, so set has to run first.
 * Unusable text and unknown codes both end in the same InvalidInput error.
 */
#include "MapOption.h"

#include "CodeTable.h"
#include "MapRegistry.h"
#include "core/Error.h"

namespace ded::report {

namespace {

[[noreturn]] void refuse(const QString &text)
{
    throw Error(ErrorKind::InvalidInput, text);
}

// 2^63 as a double: the first value past every qlonglong.
constexpr double kPastLongLong = 9223372036854775808.0;

} // namespace

double parseCode(const QString &text, const QString &option)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < 0)
        refuse(QStringLiteral("código inválido em --%1: \"%2\"").arg(option, text));
    // Doubles skip whole numbers above 2^53: 9007199254740993 becomes 9007199254740992, so the
    // round trip differs and the code is refused. The bound is tested first because
    // 9223372036854775807 rounds up to 2^63, and casting that back to qlonglong is undefined.
    const double d = double(v);
    if (d >= kPastLongLong || qlonglong(d) != v)
        refuse(QStringLiteral("código inválido em --%1: \"%2\" (grande demais para ser guardado exatamente)")
                   .arg(option, text));
    return d;
}

QStringList parseCodeList(const QString &text, const QString &option)
{
    QStringList lines;
    // Blank items are dropped and the rest normalised through parseCode: "007, ,15" gives "7" and
    // "15". One bad item refuses the whole list.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString code = item.trimmed();
        if (!code.isEmpty())
            lines << QString::number(parseCode(code, option), 'f', 0);
    }
    return lines;
}

MapOption codeOption(const QString &name, const QString &help, double MapParams::*member, const char *field)
{
    MapOption o;
    o.name = name;
    o.value = OptionValue::Code;
    o.valueName = QStringLiteral("N");
    o.help = help;
    o.defaultValue = QStringLiteral("0");
    o.set = [name, member](MapParams &p, const QString &text) { p.*member = parseCode(text, name); };
    // Only the pointer is captured, so the field name must outlive the option, as a string literal
    // does.
    if (field)
        o.check = [field](MapParams &p, const QString &text) { checkCodeField(field, p, text); };
    return o;
}

MapOption flagOption(const QString &name, const QString &help, bool MapParams::*member)
{
    MapOption o;
    o.name = name;
    o.value = OptionValue::Flag;
    o.help = help;
    // Any non-empty text ticks the box, even "0".
    o.set = [member](MapParams &p, const QString &text) { p.*member = !text.isEmpty(); };
    return o;
}

void checkCodeField(const char *name, MapParams &p, const QString &text)
{
    const CodeCheck *f = codeField(QString::fromLatin1(name));
    if (!f)
        return;
    const QString notFound =
        f->notFoundBox ? QString::fromUtf8(f->notFoundBox)
                       : QStringLiteral("%1 %2 não encontrado(a)").arg(QString::fromUtf8(f->what), text.trimmed());
    switch (f->rule) {
    case CodeRule::Plain:
    case CodeRule::FamilyEnablesGroup:
    case CodeRule::GroupNeedsFamily: {
        const double code = p.*(f->code);
        // Zero means no filter, so nothing is looked up and the label keeps its text.
        if (code == 0)
            return;
        const std::optional<QString> d = describeField(*f, code, p);
        if (!d)
            refuse(notFound);
        p.*(f->description) = *d;
        return;
    }
    case CodeRule::SalesLine: {
        const double code = p.*(f->code);
        if (code == 0)
            return;
        // Format 'f' with no decimals keeps every digit; the default would turn 1234567 into
        // "1.23457e+06".
        const std::optional<SalesLine> line = describeSalesLine(QString::number(code, 'f', 0));
        if (!line)
            refuse(notFound);
        p.*(f->description) = line->descricao;
        return;
    }
    case CodeRule::Destination: {
        // The destination is text, not a code, and counts only while the sales map is ticked. Both
        // sales flags must therefore be set before this check runs.
        const QString destino = p.edDestino.trimmed();
        if (destino.isEmpty() || !p.ckMapaVendas)
            return;
        const std::optional<QString> d = describeDestination(destino, p.ckInternacionalMapaVendas);
        if (!d)
            refuse(destinationNotFound(p.ckInternacionalMapaVendas));
        p.*(f->description) = *d;
        return;
    }
    case CodeRule::CategoryOfProducts:
        return;
    }
}

QList<MapOption> registryOptions(const MapRegistry &registry)
{
    QList<MapOption> out;
    QStringList names;
    for (const auto &s : registry.sections())
        for (const MapOption &o : s->options())
            if (!names.contains(o.name)) {
                // The first map to declare a name wins; a later option of that name is dropped
                // along with its set and check functions.
                names << o.name;
                out << o;
            }
    return out;
}

} // namespace ded::report
