#pragma once
// The report model: page setup, bands, groups and components. A report is
// built by a template (Template.h) and then adjusted at run time by name:
//
//     report.label("rlblEmpresa").setText(empresa);
//     report.image("ppImageLogo").setTag(1);
//     report.setBeforePrint([&](Report &r) { ... });
//
// All positions and sizes are millimetres, relative to the band's top-left
// corner (the band starts at the left margin).
#include "EngineError.h"
#include "Pipeline.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QDateTime;

namespace ded::engine {

struct Document;
class PageSink;
class Report;
void generate(Report &report, PageSink &sink, const QDateTime &printedAt);

enum class Align { Left, Center, Right };
enum class Orientation { Portrait, Landscape };
enum class BandKind { Header, GroupHeader, GroupFooter, Detail, Footer, Summary };
enum class ComponentKind { Label, DBText, Memo, Line, Shape, Image, SystemVariable, CheckBox, Calc };
enum class SysVar { PageNumber, PrintDate, PrintDateTime };
enum class ResetOn { Group, Report };
enum class DeviceType { Screen, Printer, PDFFile };

// "Screen", "Printer", "PDFFile" (compared without regard to case); throws
// EngineError for anything else.
DeviceType deviceTypeFromName(const QString &name);
QString deviceTypeName(DeviceType t);

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 8; // points
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    bool operator==(const FontSpec &) const = default;
};

struct PageSetup {
    double paperWidth = 210; // mm, as given for portrait
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double marginTop = 6.35, marginLeft = 6.35, marginRight = 6.35, marginBottom = 6.35;

    // Page size as printed (width and height swapped for landscape).
    double pageWidth() const;
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    double printableHeight() const { return pageHeight() - marginTop - marginBottom; }
};

class Band;

class Component {
public:
    virtual ~Component() = default;
    ComponentKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;

    bool isVisible() const { return visible; }
    void setVisible(bool v) { visible = v; }
    Band *band() const { return m_band; }

protected:
    Component(ComponentKind k, QString name) : m_kind(k), m_name(std::move(name)) {}

private:
    friend class Band;
    ComponentKind m_kind;
    QString m_name;
    Band *m_band = nullptr;
};

// Common base of the components that print text.
class TextComponent : public Component {
public:
    FontSpec font;
    Align align = Align::Left;
    QColor background;        // invalid: transparent
    bool anchorRight = false; // keeps its distance to the band's right edge

protected:
    using Component::Component;
};

class Label : public TextComponent {
public:
    explicit Label(QString name) : TextComponent(ComponentKind::Label, std::move(name)) {}
    const QString &text() const { return m_text; }
    void setText(const QString &t) { m_text = t; }

private:
    QString m_text;
};

// A data field of the report's pipeline, printed on one line.
class DBText : public TextComponent {
public:
    explicit DBText(QString name) : TextComponent(ComponentKind::DBText, std::move(name)) {}
    QString field;
    QString displayFormat;

protected:
    DBText(ComponentKind k, QString name) : TextComponent(k, std::move(name)) {}
};

// A data field that word-wraps inside its width and stretches its band to fit
// (line breaks and empty lines of the text are kept).
class Memo : public DBText {
public:
    explicit Memo(QString name) : DBText(ComponentKind::Memo, std::move(name)) {}
};

// A line along the top of its frame (or its left edge when vertical).
class Line : public Component {
public:
    explicit Line(QString name) : Component(ComponentKind::Line, std::move(name)) {}
    double weight = 0.75; // points
    bool vertical = false;
    QColor color = Qt::black;
};

// A rectangle, optionally filled, optionally outlined.
class Shape : public Component {
public:
    explicit Shape(QString name) : Component(ComponentKind::Shape, std::move(name)) {}
    QColor fill; // invalid: not filled
    bool outline = true;
    double weight = 0.75; // outline, points
    QColor outlineColor = Qt::black;
};

// A picture stretched to its frame. The tag is free for the caller (the maps
// use it as a "logo already loaded" flag; 0 when created).
class Image : public Component {
public:
    explicit Image(QString name) : Component(ComponentKind::Image, std::move(name)) {}
    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &p) { m_picture = p; }
    void clear() { m_picture = QImage(); }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

private:
    QImage m_picture;
    int m_tag = 0;
};

class SystemVariable : public TextComponent {
public:
    explicit SystemVariable(QString name) : TextComponent(ComponentKind::SystemVariable, std::move(name)) {}
    SysVar variable = SysVar::PageNumber;
};

// A printable check box: a square frame, with a cross when ticked.
class CheckBox : public Component {
public:
    explicit CheckBox(QString name) : Component(ComponentKind::CheckBox, std::move(name)) {}
    bool isChecked() const { return m_checked; }
    void setChecked(bool c) { m_checked = c; }

private:
    bool m_checked = false;
};

// Sum of a numeric field, reset at each new group of the band's group (or of
// the group named in resetGroup) or only at the start of the report.
class Calc : public TextComponent {
public:
    explicit Calc(QString name) : TextComponent(ComponentKind::Calc, std::move(name)) {}
    QString field;
    QString displayFormat;
    ResetOn reset = ResetOn::Report;
    QString resetGroup; // field of the group; empty: the enclosing group
};

class Group;

class Band {
public:
    Band(BandKind kind, double height) : m_kind(kind), height(height) {}
    BandKind kind() const { return m_kind; }
    double height; // design height, mm
    bool visible = true;
    Group *group = nullptr; // for group header/footer bands

    Component &add(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>> &components() const { return m_components; }

private:
    BandKind m_kind;
    std::vector<std::unique_ptr<Component>> m_components;
};

class Group {
public:
    QString field;                // the group breaks when this field's value changes
    bool keepTogether = true;     // moves to a new page when it does not fit the rest of one
    bool reprintHeader = true;    // header again at the top of a page the group continues on
    std::unique_ptr<Band> header; // may be null
    std::unique_ptr<Band> footer; // may be null
};

class Report {
public:
    explicit Report(QString name = {});
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &name() const { return m_name; }
    PageSetup page;

    // Bands; null when the report has none of that kind.
    std::unique_ptr<Band> header, detail, footer, summary;
    // Groups from the outermost to the innermost.
    std::vector<std::unique_ptr<Group>> groups;
    // Fields the template declared (empty: none declared).
    QStringList declaredFields;

    // Components by name (names compare without regard to case). Throws
    // EngineError naming the report and the component when there is none of
    // that name, or when it is of another kind.
    Component &component(const QString &name);
    Component *findComponent(const QString &name);
    Label &label(const QString &name);
    DBText &dbText(const QString &name);
    Memo &memo(const QString &name);
    Image &image(const QString &name);
    CheckBox &checkBox(const QString &name);
    Calc &calc(const QString &name);
    Shape &shape(const QString &name);
    Line &line(const QString &name);
    SystemVariable &systemVariable(const QString &name);
    // Every component, band by band in print order.
    std::vector<Component *> allComponents() const;

    // The data pipeline (not owned). Null: the report prints one detail band
    // (and no groups).
    void setPipeline(RowSource *source) { m_pipeline = source; }
    RowSource *pipeline() const { return m_pipeline; }

    // Called each time before the pages are generated.
    using BeforePrint = std::function<void(Report &)>;
    void setBeforePrint(BeforePrint fn) { m_beforePrint = std::move(fn); }
    const BeforePrint &beforePrint() const { return m_beforePrint; }

    // The document's title as a file (a PDF's Title, the print job's name):
    // set per run, such as the map's caption and period; empty: the name.
    QString title;
    QString documentTitle() const { return title.isEmpty() ? m_name : title; }

    // The columns a reader finds in the printed report, in printed order, for
    // a data export meant for people: the data field (or memo) that prints the
    // value and the labels that title it, read in that order. Empty: none
    // declared.
    struct PrintedColumn {
        QString component;
        QStringList titleLabels;
    };
    std::vector<PrintedColumn> printedColumns;

    // Output device of print() and the PDF file name for PDFFile.
    DeviceType deviceType = DeviceType::Screen;
    QString pdfFileName;
    bool showPrintDialog = true; // Printer device

    // Checks every field reference against the pipeline's fields (or the
    // declared list when there is no pipeline); throws EngineError naming the
    // report, the component and the field.
    void checkFields() const;

    // Generates the pages (calls the before-print handler first) and sends them
    // to the output device. Screen goes to the installed screen handler (the
    // preview window), Printer to the installed printer handler
    // (installPrinterDevice in Printer.h); throws EngineError when none is
    // installed. PDFFile needs nothing installed.
    void print();

    using ScreenHandler = std::function<void(Report &)>;
    static void setScreenHandler(ScreenHandler h);
    using PrinterHandler = std::function<void(Report &)>;
    static void setPrinterHandler(PrinterHandler h);

    // Number of times the pages were generated (before-print calls).
    int generationCount() const { return m_generations; }

private:
    friend void generate(Report &, PageSink &, const QDateTime &);
    QString m_name;
    RowSource *m_pipeline = nullptr;
    BeforePrint m_beforePrint;
    int m_generations = 0;

    template <class T> T &typed(const QString &name, ComponentKind k, const char *what);
};

} // namespace ded::engine
