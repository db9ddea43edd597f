/*
 * Turns the text of a report template into a Report, one statement per line. Each line is split
 * into words and key=value pairs, and its first word routes it to a page setting, a group, a band
 * or a component. State carries over between lines: the current font, the open group and the open
 * band, so a component lands in the band opened last and the order of statements matters. Reading
 * an option marks it as used, and finish() rejects keys left unmarked, which catches misspelt
 * ones. Parse failures throw an EngineError naming the source and line.
 */
#include "Template.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace ded::engine {

namespace {

struct Statement {
    int line = 0;
    QStringList words;            // leading words without '='
    // Keys are stored in lower case; values keep their case.
    QHash<QString, QString> keys; // key=value
    // Holds the keys that were read, and for flag words '!' plus their index: a flag found as word
    // 2 is entered as "!2".
    QSet<QString> used;
};

class Parser {
public:
    Parser(const QString &source) : m_source(source) {}

    std::unique_ptr<Report> run(const QString &text);

private:
    QString m_source;
    std::unique_ptr<Report> m_report;
    // Points into a band that m_report owns. It is null until a band opens and again after a group
    // statement.
    Band *m_band = nullptr;
    // The group that groupheader and groupfooter attach to; opening any other band clears it.
    Group *m_group = nullptr;
    // Copied into each text component as it is parsed, so a later font statement leaves earlier
    // components as they were.
    FontSpec m_font;
    QHash<QString, int> m_names; // lower-case name -> line
    int m_line = 0;

    [[noreturn]] void fail(const QString &msg) const
    {
        throw EngineError(QStringLiteral("template %1, line %2: %3").arg(m_source).arg(m_line).arg(msg));
    }
    [[noreturn]] void failComponent(const QString &name, const QString &msg) const
    {
        throw EngineError(
            QStringLiteral("template %1, line %2: component '%3': %4").arg(m_source).arg(m_line).arg(name, msg));
    }

    Statement tokenize(const QString &line);
    QString take(Statement &s, const QString &key, const QString &def = {});
    bool flag(Statement &s, const QString &name);
    double number(Statement &s, const QString &key, double def, bool required = false);
    double toNumber(const QString &text, const QString &what);
    QColor color(const QString &text);
    void finish(Statement &s, const QString &component = {});

    void statement(Statement &s);
    void bandStatement(Statement &s, BandKind kind);
    void componentStatement(Statement &s);
    void textOptions(Statement &s, TextComponent &c);
    void checkField(const QString &comp, const QString &field);
};

// Walks the line once. Inside quotes, spaces and '#' are plain text; outside, a space ends the
// token. For example, label a text="Two words" gives the words label and a, and the key text with
// the value Two words.
Statement Parser::tokenize(const QString &line)
{
    Statement s;
    s.line = m_line;
    QStringList tokens;
    QString cur;
    bool inQuote = false, started = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuote) {
            // Inside quotes a backslash escapes a quote or another backslash; before any other
            // character it is kept as it stands.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                inQuote = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            inQuote = true;
            // Makes an empty pair of quotes count as a token, although cur holds nothing.
            started = true;
        } else if (c.isSpace()) {
            if (started)
                tokens << cur;
            cur.clear();
            started = false;
        } else if (c == '#' && !started) {
            // Reached when '#' begins a token. In color=#ff0000 the token has already started, so
            // the '#' stays part of the value.
            break; // comment to the end of the line
        } else {
            cur += c;
            started = true;
        }
    }
    if (inQuote)
        fail(QStringLiteral("unterminated quote"));
    if (started)
        tokens << cur;

    for (const QString &t : tokens) {
        // The first '=' splits the token, so text=a=b gives the value a=b. A token that begins
        // with '=' has no key and stays a word.
        const int eq = t.indexOf('=');
        if (eq > 0) {
            const QString k = t.left(eq).toLower();
            if (s.keys.contains(k))
                fail(QStringLiteral("key '%1' given twice").arg(k));
            s.keys.insert(k, t.mid(eq + 1));
        } else {
            s.words << t;
        }
    }
    return s;
}

QString Parser::take(Statement &s, const QString &key, const QString &def)
{
    // Keys were lowered by tokenize(), so callers have to pass lower-case names. A missing key
    // gives the default and marks nothing.
    auto it = s.keys.constFind(key);
    if (it == s.keys.constEnd())
        return def;
    s.used.insert(key);
    return it.value();
}

bool Parser::flag(Statement &s, const QString &name)
{
    // Starts at 1 because word 0 is the keyword. The first match alone is marked, so in "font bold
    // bold" the second word is left over and rejected as unknown.
    for (int i = 1; i < s.words.size(); ++i) {
        if (s.words[i].compare(name, Qt::CaseInsensitive) == 0) {
            s.used.insert(QLatin1Char('!') + QString::number(i));
            return true;
        }
    }
    return false;
}

double Parser::toNumber(const QString &text, const QString &what)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("%1: '%2' is not a number").arg(what, text));
    return v;
}

double Parser::number(Statement &s, const QString &key, double def, bool required)
{
    if (!s.keys.contains(key)) {
        if (required)
            fail(QStringLiteral("%1 needs %2=").arg(s.words.value(0), key));
        return def;
    }
    // Going through take() marks the key as used; without that, finish() would reject it.
    return toNumber(take(s, key), key);
}

QColor Parser::color(const QString &text)
{
    QColor c = QColor::fromString(text);
    if (!c.isValid())
        fail(QStringLiteral("'%1' is not a colour").arg(text));
    return c;
}

// Has to run after the last option is read, since a key not yet taken counts as unknown. The
// component name affects the message alone.
void Parser::finish(Statement &s, const QString &component)
{
    for (auto it = s.keys.constBegin(); it != s.keys.constEnd(); ++it) {
        if (!s.used.contains(it.key())) {
            if (component.isEmpty())
                fail(QStringLiteral("unknown key '%1'").arg(it.key()));
            failComponent(component, QStringLiteral("unknown key '%1'").arg(it.key()));
        }
    }
}

void Parser::checkField(const QString &comp, const QString &field)
{
    if (field.isEmpty())
        failComponent(comp, QStringLiteral("no field given"));
    // Without declared fields any name passes. The check sees what has been declared so far, so it
    // covers the components that follow the fields statement.
    if (!m_report->declaredFields.isEmpty() && !m_report->declaredFields.contains(field, Qt::CaseInsensitive))
        failComponent(comp, QStringLiteral("unknown field '%1'").arg(field));
}

std::unique_ptr<Report> Parser::run(const QString &text)
{
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        m_line = i + 1;
        // Trimming also drops the carriage return of files with Windows line ends.
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        Statement s = tokenize(trimmed);
        // A line made of key=value pairs alone has no word to route on, and statement() reads
        // words[0] without testing.
        if (s.words.isEmpty())
            fail(QStringLiteral("statement without a keyword"));
        statement(s);
    }
    if (!m_report) {
        m_line = 0;
        fail(QStringLiteral("no 'report' statement"));
    }
    // A member is not moved on return by itself. This empties m_report, so a parser serves for one
    // run.
    return std::move(m_report);
}

void Parser::statement(Statement &s)
{
    const QString kw = s.words[0].toLower();
    if (kw == QLatin1String("report")) {
        if (m_report)
            fail(QStringLiteral("second 'report' statement"));
        if (s.words.size() != 2)
            fail(QStringLiteral("report needs one name"));
        m_report = std::make_unique<Report>(s.words[1]);
        finish(s);
        return;
    }
    // The code below dereferences m_report, so the report statement has to come first.
    if (!m_report)
        fail(QStringLiteral("'%1' before the 'report' statement").arg(s.words[0]));
    PageSetup &p = m_report->page;
    if (kw == QLatin1String("paper")) {
        if (s.words.size() != 3)
            fail(QStringLiteral("paper needs width and height"));
        p.paperWidth = toNumber(s.words[1], QStringLiteral("paper"));
        p.paperHeight = toNumber(s.words[2], QStringLiteral("paper"));
        if (p.paperWidth <= 0 || p.paperHeight <= 0)
            fail(QStringLiteral("paper size must be positive"));
    } else if (kw == QLatin1String("orientation")) {
        const QString o = s.words.value(1).toLower();
        if (o == QLatin1String("portrait"))
            p.orientation = Orientation::Portrait;
        else if (o == QLatin1String("landscape"))
            p.orientation = Orientation::Landscape;
        else
            fail(QStringLiteral("orientation is portrait or landscape"));
    } else if (kw == QLatin1String("margins")) {
        if (s.words.size() != 5)
            fail(QStringLiteral("margins needs top left right bottom"));
        // The order is top, left, right, bottom: "margins 10 5 6 12" sets left to 5 and right to
        // 6.
        p.marginTop = toNumber(s.words[1], kw);
        p.marginLeft = toNumber(s.words[2], kw);
        p.marginRight = toNumber(s.words[3], kw);
        p.marginBottom = toNumber(s.words[4], kw);
    } else if (kw == QLatin1String("font")) {
        // Family, size and colour keep their earlier values when omitted, but bold and italic are
        // set anew each time: "font size=9" after "font bold" is no longer bold.
        m_font.family = take(s, QStringLiteral("family"), m_font.family);
        m_font.size = number(s, QStringLiteral("size"), m_font.size);
        if (s.keys.contains(QStringLiteral("color")))
            m_font.color = color(take(s, QStringLiteral("color")));
        m_font.bold = flag(s, QStringLiteral("bold"));
        m_font.italic = flag(s, QStringLiteral("italic"));
    } else if (kw == QLatin1String("fields")) {
        // Returns before the check for unknown words below, which would reject the field names.
        m_report->declaredFields = s.words.mid(1);
        return;
    } else if (kw == QLatin1String("header")) {
        bandStatement(s, BandKind::Header);
    } else if (kw == QLatin1String("detail")) {
        bandStatement(s, BandKind::Detail);
    } else if (kw == QLatin1String("footer")) {
        bandStatement(s, BandKind::Footer);
    } else if (kw == QLatin1String("summary")) {
        bandStatement(s, BandKind::Summary);
    } else if (kw == QLatin1String("groupheader")) {
        bandStatement(s, BandKind::GroupHeader);
    } else if (kw == QLatin1String("groupfooter")) {
        bandStatement(s, BandKind::GroupFooter);
    } else if (kw == QLatin1String("group")) {
        if (s.words.size() < 2)
            fail(QStringLiteral("group needs a field"));
        const QString field = s.words[1];
        if (!m_report->declaredFields.isEmpty() && !m_report->declaredFields.contains(field, Qt::CaseInsensitive))
            fail(QStringLiteral("group on unknown field '%1'").arg(field));
        // A calc refers to its group by field name, so two groups on one field could not be told
        // apart.
        for (const auto &g : m_report->groups)
            if (g->field.compare(field, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("second group on '%1'").arg(field));
        auto g = std::make_unique<Group>();
        g->field = field;
        if (flag(s, QStringLiteral("no-keep-together")))
            g->keepTogether = false;
        // Called for its marking alone, so that the word passes the check below. It changes
        // nothing, and no-keep-together wins when both are given.
        flag(s, QStringLiteral("keep-together"));
        if (flag(s, QStringLiteral("no-reprint")))
            g->reprintHeader = false;
        // The pointer is taken before the move and stays valid when the vector grows, because the
        // group itself lives on the heap.
        m_group = g.get();
        // A component directly after the group line then fails as outside a band instead of
        // landing in the band before it.
        m_band = nullptr;
        m_report->groups.push_back(std::move(g));
    } else {
        componentStatement(s);
        return;
    }
    // Words not marked by flag() are errors, except where they are plain values: those of paper,
    // orientation and margins, and the field name after group.
    for (int i = 1; i < s.words.size(); ++i)
        if (!s.used.contains(QLatin1Char('!') + QString::number(i)) && kw != QLatin1String("paper") &&
            kw != QLatin1String("orientation") && kw != QLatin1String("margins") &&
            !(kw == QLatin1String("group") && i == 1))
            fail(QStringLiteral("unknown word '%1'").arg(s.words[i]));
    finish(s);
}

void Parser::bandStatement(Statement &s, BandKind kind)
{
    // The height is required here, so the default of 0 is not used.
    auto band = std::make_unique<Band>(kind, number(s, QStringLiteral("height"), 0, true));
    if (band->height < 0)
        fail(QStringLiteral("band height must not be negative"));
    if (flag(s, QStringLiteral("hidden")))
        band->visible = false;
    std::unique_ptr<Band> *slot = nullptr;
    const QString kw = s.words[0];
    switch (kind) {
    case BandKind::Header:
        slot = &m_report->header;
        break;
    case BandKind::Detail:
        slot = &m_report->detail;
        break;
    case BandKind::Footer:
        slot = &m_report->footer;
        break;
    case BandKind::Summary:
        slot = &m_report->summary;
        break;
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        if (!m_group)
            fail(QStringLiteral("%1 outside a group").arg(kw));
        slot = kind == BandKind::GroupHeader ? &m_group->header : &m_group->footer;
        // Lets a calc in this band find the group it resets on when it names none.
        band->group = m_group;
        break;
    }
    if (*slot)
        fail(QStringLiteral("second %1 band").arg(kw));
    // Closes the group, so its header and footer both have to come before the next ordinary band.
    // In the order group, groupheader, detail, groupfooter, the last line fails as outside a
    // group.
    if (kind != BandKind::GroupHeader && kind != BandKind::GroupFooter)
        m_group = nullptr;
    // Taken before the move, which leaves band null; the band itself keeps its address.
    m_band = band.get();
    *slot = std::move(band);
}

void Parser::textOptions(Statement &s, TextComponent &c)
{
    // Starts from the current font, and the component's own options then override it piece by
    // piece.
    c.font = m_font;
    c.font.family = take(s, QStringLiteral("family"), c.font.family);
    c.font.size = number(s, QStringLiteral("size"), c.font.size);
    if (c.font.size <= 0)
        failComponent(c.name(), QStringLiteral("font size must be positive"));
    if (flag(s, QStringLiteral("bold")))
        c.font.bold = true;
    if (flag(s, QStringLiteral("italic")))
        c.font.italic = true;
    // Bold and italic can add a style but not remove one, so this word undoes what the current
    // font brought in. It is tested last and also beats a bold on the same line.
    if (flag(s, QStringLiteral("regular")))
        c.font.bold = c.font.italic = false;
    if (s.keys.contains(QStringLiteral("color")))
        c.font.color = color(take(s, QStringLiteral("color")));
    if (s.keys.contains(QStringLiteral("background")))
        c.background = color(take(s, QStringLiteral("background")));
    const QString a = take(s, QStringLiteral("align"), QStringLiteral("left")).toLower();
    if (a == QLatin1String("left"))
        c.align = Align::Left;
    else if (a == QLatin1String("right"))
        c.align = Align::Right;
    else if (a == QLatin1String("center") || a == QLatin1String("centre"))
        c.align = Align::Center;
    else
        failComponent(c.name(), QStringLiteral("align is left, center or right"));
    c.anchorRight = flag(s, QStringLiteral("anchor-right"));
}

void Parser::componentStatement(Statement &s)
{
    const QString kind = s.words[0].toLower();
    if (s.words.size() < 2)
        fail(QStringLiteral("%1 needs a name").arg(kind));
    const QString name = s.words[1];
    if (!m_band)
        failComponent(name, QStringLiteral("outside a band"));
    // Names are unique over the whole report, not per band, and without regard to case: Total and
    // TOTAL collide.
    const QString key = name.toLower();
    if (m_names.contains(key))
        failComponent(name, QStringLiteral("duplicate name (first on line %1)").arg(m_names.value(key)));

    std::unique_ptr<Component> comp;
    if (kind == QLatin1String("label")) {
        auto c = std::make_unique<Label>(name);
        textOptions(s, *c);
        c->setText(take(s, QStringLiteral("text")));
        comp = std::move(c);
    } else if (kind == QLatin1String("field") || kind == QLatin1String("memo")) {
        std::unique_ptr<DBText> c;
        if (kind == QLatin1String("memo"))
            c = std::make_unique<Memo>(name);
        else
            c = std::make_unique<DBText>(name);
        textOptions(s, *c);
        c->field = take(s, QStringLiteral("field"));
        c->displayFormat = take(s, QStringLiteral("format"));
        // A missing field= arrives here as an empty string and is rejected.
        checkField(name, c->field);
        comp = std::move(c);
    } else if (kind == QLatin1String("sysvar")) {
        auto c = std::make_unique<SystemVariable>(name);
        textOptions(s, *c);
        const QString v = take(s, QStringLiteral("var")).toLower();
        if (v == QLatin1String("pagenumber"))
            c->variable = SysVar::PageNumber;
        else if (v == QLatin1String("printdate"))
            c->variable = SysVar::PrintDate;
        else if (v == QLatin1String("printdatetime"))
            c->variable = SysVar::PrintDateTime;
        else
            failComponent(name, QStringLiteral("var is pagenumber, printdate or printdatetime"));
        comp = std::move(c);
    } else if (kind == QLatin1String("calc")) {
        auto c = std::make_unique<Calc>(name);
        textOptions(s, *c);
        c->field = take(s, QStringLiteral("sum"));
        c->displayFormat = take(s, QStringLiteral("format"));
        checkField(name, c->field);
        const QString r = take(s, QStringLiteral("reset"), QStringLiteral("report")).toLower();
        if (r == QLatin1String("report")) {
            c->reset = ResetOn::Report;
        } else if (r == QLatin1String("group")) {
            c->reset = ResetOn::Group;
            // An omitted group falls back to that of the calc's own band, then to the last group
            // declared so far: in a summary after groups A and B, the calc resets on B.
            c->resetGroup = take(s, QStringLiteral("group"));
            if (c->resetGroup.isEmpty()) {
                if (m_band->group)
                    c->resetGroup = m_band->group->field;
                else if (!m_report->groups.empty())
                    c->resetGroup = m_report->groups.back()->field;
                else
                    failComponent(name, QStringLiteral("reset=group without a group"));
            } else {
                bool found = false;
                // Looks at groups already declared, so a calc cannot name one that comes later in
                // the template.
                for (const auto &g : m_report->groups)
                    if (g->field.compare(c->resetGroup, Qt::CaseInsensitive) == 0)
                        found = true;
                if (!found)
                    failComponent(name, QStringLiteral("no group on '%1'").arg(c->resetGroup));
            }
        } else {
            failComponent(name, QStringLiteral("reset is group or report"));
        }
        comp = std::move(c);
    } else if (kind == QLatin1String("line")) {
        auto c = std::make_unique<Line>(name);
        c->weight = number(s, QStringLiteral("weight"), 0.75);
        c->vertical = flag(s, QStringLiteral("vertical"));
        if (s.keys.contains(QStringLiteral("color")))
            c->color = color(take(s, QStringLiteral("color")));
        comp = std::move(c);
    } else if (kind == QLatin1String("shape")) {
        auto c = std::make_unique<Shape>(name);
        if (s.keys.contains(QStringLiteral("fill")))
            c->fill = color(take(s, QStringLiteral("fill")));
        c->outline = !flag(s, QStringLiteral("no-outline"));
        c->weight = number(s, QStringLiteral("weight"), 0.75);
        if (s.keys.contains(QStringLiteral("color")))
            c->outlineColor = color(take(s, QStringLiteral("color")));
        comp = std::move(c);
    } else if (kind == QLatin1String("image")) {
        comp = std::make_unique<Image>(name);
    } else if (kind == QLatin1String("checkbox")) {
        auto c = std::make_unique<CheckBox>(name);
        c->setChecked(flag(s, QStringLiteral("checked")));
        comp = std::move(c);
    } else {
        fail(QStringLiteral("unknown statement '%1'").arg(s.words[0]));
    }

    // Placement is shared by all kinds; an omitted position or size is 0, and positions may be
    // negative while sizes may not.
    comp->left = number(s, QStringLiteral("left"), 0);
    comp->top = number(s, QStringLiteral("top"), 0);
    comp->width = number(s, QStringLiteral("width"), 0);
    comp->height = number(s, QStringLiteral("height"), 0);
    if (comp->width < 0 || comp->height < 0)
        failComponent(name, QStringLiteral("negative size"));
    if (flag(s, QStringLiteral("hidden")))
        comp->visible = false;
    // Starts at 2, because words 0 and 1 are the kind and the name. By now each flag the kind
    // knows has been asked for, so an unmarked word is a mistake.
    for (int i = 2; i < s.words.size(); ++i)
        if (!s.used.contains(QLatin1Char('!') + QString::number(i)))
            failComponent(name, QStringLiteral("unknown word '%1'").arg(s.words[i]));
    finish(s, name);
    // The line is kept so that a later duplicate can say where the first one stands.
    m_names.insert(key, m_line);
    m_band->add(std::move(comp));
}

} // namespace

std::unique_ptr<Report> parseTemplate(const QString &text, const QString &sourceName)
{
    // A fresh parser for each text, so no font, group or name carries over from one template to
    // the next.
    Parser p(sourceName);
    return p.run(text);
}

std::unique_ptr<Report> loadTemplateFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EngineError(QStringLiteral("template %1: cannot be read").arg(path));
    const QString text = QString::fromUtf8(f.readAll());
    // Messages show the last part of the path: ":/templates/sample.report" appears as
    // sample.report.
    QString name = path.section('/', -1);
    return parseTemplate(text, name);
}

std::unique_ptr<Report> loadTemplate(const QString &name)
{
    // The ":/" prefix reads from the Qt resources built into the program, so no file on disk is
    // needed.
    return loadTemplateFile(QStringLiteral(":/templates/%1.report").arg(name));
}

} // namespace ded::engine
