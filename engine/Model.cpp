/*
 * Looks up and checks the parts of a report and hands the finished report to an output device. The
 * typed accessors such as label() all go through typed(), which relies on component(),
 * findComponent() and finally allComponents(), so one traversal order decides which component a
 * name reaches. checkFields() walks the same list to test field references. print() picks its
 * target from deviceType: the screen and printer handlers are shared by all reports and must be
 * set before printing to those devices, while PDF output needs only a file name.
 */
#include "Model.h"

#include "Devices.h"
#include "Layout.h"

namespace ded::engine {

namespace {
Report::ScreenHandler &screenHandler()
{
    // Created on the first call, so a handler can be installed even during static initialisation.
    // It stays an empty function until then, which print() tests for.
    static Report::ScreenHandler h;
    return h;
}

Report::PrinterHandler &printerHandler()
{
    static Report::PrinterHandler h;
    return h;
}

const char *kindName(ComponentKind k)
{
    switch (k) {
    case ComponentKind::Label:
        return "label";
    case ComponentKind::DBText:
        return "field";
    case ComponentKind::Memo:
        return "memo";
    case ComponentKind::Line:
        return "line";
    case ComponentKind::Shape:
        return "shape";
    case ComponentKind::Image:
        return "image";
    case ComponentKind::SystemVariable:
        return "sysvar";
    case ComponentKind::CheckBox:
        return "checkbox";
    case ComponentKind::Calc:
        return "calc";
    }
    return "?";
}
} // namespace

DeviceType deviceTypeFromName(const QString &name)
{
    if (name.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0)
        return DeviceType::Screen;
    if (name.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0)
        return DeviceType::Printer;
    if (name.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0)
        return DeviceType::PDFFile;
    throw EngineError(QStringLiteral("unknown output device '%1'").arg(name));
}

QString deviceTypeName(DeviceType t)
{
    switch (t) {
    case DeviceType::Screen:
        return QStringLiteral("Screen");
    case DeviceType::Printer:
        return QStringLiteral("Printer");
    case DeviceType::PDFFile:
        return QStringLiteral("PDFFile");
    }
    return {};
}

double PageSetup::pageWidth() const
{
    // The paper size is stored as for portrait, so landscape swaps the sides: 210 x 297 gives a
    // page 297 wide and 210 high.
    return orientation == Orientation::Portrait ? paperWidth : paperHeight;
}

double PageSetup::pageHeight() const
{
    return orientation == Orientation::Portrait ? paperHeight : paperWidth;
}

Component &Band::add(std::unique_ptr<Component> c)
{
    // The back pointer is set before the move, which leaves c empty; c must not be null. The
    // returned reference survives later additions, because the vector moves only the owning
    // pointers, not the components.
    c->m_band = this;
    m_components.push_back(std::move(c));
    return *m_components.back();
}

Report::Report(QString name) : m_name(std::move(name)) {}
Report::~Report() = default;

std::vector<Component *> Report::allComponents() const
{
    std::vector<Component *> out;
    // Bands are optional, in the report as well as in a group, so a null one adds nothing.
    auto addBand = [&](const std::unique_ptr<Band> &b) {
        if (!b)
            return;
        for (const auto &c : b->components())
            out.push_back(c.get());
    };
    addBand(header);
    for (const auto &g : groups)
        addBand(g->header);
    addBand(detail);
    // Footers close from the innermost group outwards. With groups A and B the order is A header,
    // B header, detail, B footer, A footer.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        addBand((*it)->footer);
    addBand(summary);
    addBand(footer);
    return out;
}

Component *Report::findComponent(const QString &name)
{
    // If two components share a name, the first in print order wins and the other cannot be
    // reached by name.
    for (Component *c : allComponents())
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

Component &Report::component(const QString &name)
{
    if (Component *c = findComponent(name))
        return *c;
    throw EngineError(QStringLiteral("report %1: no component '%2'").arg(m_name, name));
}

template <class T> T &Report::typed(const QString &name, ComponentKind k, const char *what)
{
    Component &c = component(name);
    // A Memo is accepted where a DBText is asked for, since it derives from it. The reverse fails:
    // memo() on a plain field throws "is a field, not a memo". The static_cast below checks
    // nothing itself, so this test must come first.
    const bool ok = c.kind() == k || (k == ComponentKind::DBText && c.kind() == ComponentKind::Memo);
    if (!ok)
        throw EngineError(QStringLiteral("report %1: component '%2' is a %3, not a %4")
                              .arg(m_name, name, QLatin1String(kindName(c.kind())), QLatin1String(what)));
    return static_cast<T &>(c);
}

Label &Report::label(const QString &n)
{
    return typed<Label>(n, ComponentKind::Label, "label");
}
DBText &Report::dbText(const QString &n)
{
    return typed<DBText>(n, ComponentKind::DBText, "field");
}
Memo &Report::memo(const QString &n)
{
    return typed<Memo>(n, ComponentKind::Memo, "memo");
}
Image &Report::image(const QString &n)
{
    return typed<Image>(n, ComponentKind::Image, "image");
}
CheckBox &Report::checkBox(const QString &n)
{
    return typed<CheckBox>(n, ComponentKind::CheckBox, "checkbox");
}
Calc &Report::calc(const QString &n)
{
    return typed<Calc>(n, ComponentKind::Calc, "calc");
}
Shape &Report::shape(const QString &n)
{
    return typed<Shape>(n, ComponentKind::Shape, "shape");
}
Line &Report::line(const QString &n)
{
    return typed<Line>(n, ComponentKind::Line, "line");
}
SystemVariable &Report::systemVariable(const QString &n)
{
    return typed<SystemVariable>(n, ComponentKind::SystemVariable, "sysvar");
}

void Report::checkFields() const
{
    QStringList known;
    bool check = false;
    // A pipeline takes precedence over the declared list, and even one without fields turns the
    // check on, so every reference then fails. With neither source there is nothing to compare
    // with.
    if (m_pipeline) {
        known = m_pipeline->fieldNames();
        check = true;
    } else if (!declaredFields.isEmpty()) {
        known = declaredFields;
        check = true;
    }
    if (!check)
        return;
    auto has = [&](const QString &f) { return known.contains(f, Qt::CaseInsensitive); };
    auto fail = [&](const QString &comp, const QString &f) {
        // Throwing here ends the check at the first unknown field; groups are tested before
        // components.
        throw EngineError(QStringLiteral("template %1: component '%2' uses unknown field '%3'").arg(m_name, comp, f));
    };
    for (const auto &g : groups)
        if (!has(g->field))
            fail(QStringLiteral("group"), g->field);
    for (Component *c : allComponents()) {
        QString f;
        if (c->kind() == ComponentKind::DBText || c->kind() == ComponentKind::Memo)
            f = static_cast<DBText *>(c)->field;
        else if (c->kind() == ComponentKind::Calc)
            f = static_cast<Calc *>(c)->field;
        else
            continue;
        // An empty field name counts as unknown too, unless the list itself contains one.
        if (!has(f))
            fail(c->name(), f);
    }
}

void Report::setScreenHandler(ScreenHandler h)
{
    // Replaces the handler for every report; passing an empty function uninstalls it, and print()
    // then throws for this device.
    screenHandler() = std::move(h);
}
void Report::setPrinterHandler(PrinterHandler h)
{
    printerHandler() = std::move(h);
}

void Report::print()
{
    switch (deviceType) {
    case DeviceType::Screen:
        if (!screenHandler())
            throw EngineError(QStringLiteral("report %1: no screen device installed").arg(m_name));
        screenHandler()(*this);
        return;
    case DeviceType::Printer:
        if (!printerHandler())
            throw EngineError(QStringLiteral("report %1: no printer device installed").arg(m_name));
        printerHandler()(*this);
        return;
    case DeviceType::PDFFile: {
        if (pdfFileName.isEmpty())
            throw EngineError(QStringLiteral("report %1: no PDF file name").arg(m_name));
        writePdf(*this, pdfFileName);
        return;
    }
    }
}

} // namespace ded::engine
