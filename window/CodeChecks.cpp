/*
 * Checks the codes typed into the report window and runs the lookups behind their buttons and F3.
 * Installing walks two tables, the code fields and the list fields, and ties each row to the
 * window's exit checks, its button and, where wanted, a key filter. A lookup first moves the focus
 * to its field, writes the chosen code there and then runs the same exit check as a typed code, so
 * both paths fill the label alike. A refusal ends in abortSilently(), which does not return; the
 * clicks and keys therefore run inside guarded(). The controls must exist before the checks are
 * installed.
 */
#include "CodeChecks.h"

#include "ReportWindow.h"
#include "db/Database.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "forms/Guard.h"
#include "lookup/SharedDialogs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <memory>

namespace ded::report {

namespace {

// The list fields: codes appended by a multiple-selection lookup.
struct ListField {
    const char *field;
    const char *button;
};
// The click handlers keep references to these rows, so the list has to stay as it is for as long
// as a window can live. Names are matched exactly, including their case.
const QList<ListField> kLists = {
    {"memoLinhaProd", "b_LinhaProducao"},
    {"MemoLinhaProdNao", "b_LinhaProducaoNao"},
    {"MemoGrupoSIFNao", "b_grupoSifNao"},
};

QString text(const QVariant &v)
{
    return lookup::QueryModel::text(v);
}

} // namespace

// The handler behind every row of the table.
class CodeChecks : public QObject {
public:
    // The window is the Qt parent and deletes this object, so nobody else has to keep or free it.
    explicit CodeChecks(TF_RMapa_SIGSIF_DED063 &w) : QObject(&w), w(w) {}

    void install()
    {
        // The handlers below keep a reference to the row, not a copy. The table must therefore
        // outlive the window and must not be rebuilt while one is open.
        for (const CodeCheck &f : codeFields()) {
            QWidget *field = w.findChild<QWidget *>(QString::fromLatin1(f.field));
            w.registerExitCheck(field, [this, &f] { exitCheck(f); });
            if (auto *b = button(f))
                connect(b, &QToolButton::clicked, this, [this, &f] { guarded([&] { lookupClick(f); }); });
            // F3 works only for fields with one of these two lookups. A field with the plain
            // Global lookup has its button but no key.
            if (f.lookup == LookupKind::Global5 || f.lookup == LookupKind::Global5Report)
                field->installEventFilter(this);
        }
        for (const ListField &l : kLists) {
            auto *memo = w.findChild<QWidget *>(QString::fromLatin1(l.field));
            // All three lists share one exit handler, which looks only at memoLinhaProd, because
            // that is the only list with a description label.
            w.registerExitCheck(memo, [this] { listExit(); });
            memo->installEventFilter(this);
            auto *b = w.findChild<QToolButton *>(QString::fromLatin1(l.button));
            connect(b, &QToolButton::clicked, this, [this, &l] { guarded([&] { listLookupClick(l); }); });
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event may be treated as a key event only once its type is known, so the type test
        // has to stay in front of the cast.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F3)
            return QObject::eventFilter(watched, event);
        const QString name = watched->objectName();
        for (const CodeCheck &f : codeFields())
            if (name == QLatin1String(f.field)) {
                QToolButton *b = button(f);
                // The yield family's button may be off while its field is on.
                if (b && (f.lookup != LookupKind::Global5Report || b->isEnabled()))
                    guarded([&] { lookupClick(f); });
                // The key counts as used even when no lookup ran, so F3 does not travel on to the
                // field or the window.
                return true;
            }
        for (const ListField &l : kLists)
            if (name == QLatin1String(l.field)) {
                guarded([&] { listLookupClick(l); });
                return true;
            }
        return QObject::eventFilter(watched, event);
    }

private:
    TF_RMapa_SIGSIF_DED063 &w;

    // An empty name in the table means that the row has no such control, and gives null. The name
    // itself must not be a null pointer, since its first character is read.
    template <class T = QWidget> T *widget(const char *name) const
    {
        return *name ? w.findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QToolButton *button(const CodeCheck &f) const { return widget<QToolButton>(f.button); }
    QLabel *label(const CodeCheck &f) const { return widget<QLabel>(f.label); }
    // The search goes by type as well as by name, so a field that is not a TNumEdit, such as
    // edDestino, gives null. Only the numeric paths may call this.
    TNumEdit *num(const CodeCheck &f) const { return widget<TNumEdit>(f.field); }

    // "box": the window's caption as title, information icon, OK.
    void box(const QString &textOf) { w.message(QMessageBox::Information, textOf); }
    void warning(const QString &textOf) { w.message(QMessageBox::Warning, textOf); }

    // Gives 0 when the company list is closed, is empty or stands behind its last row, so no field
    // is read without a row.
    double company() const
    {
        db::Query *q = w.Q_Empresa();
        return q && q->isOpen() && !q->isEmpty() && !q->eof() ? q->asFloat(QStringLiteral("codigo_empresa")) : 0;
    }

    [[noreturn]] void needFamily()
    {
        warning(QStringLiteral("É necessário informar a família! "));
        w.NumFamilia->setFocus(Qt::OtherFocusReason);
        abortSilently();
    }

    // Three rules have their own handler. All other fields take one path: code 0 writes the "all"
    // text without a lookup, a known code writes its description, and an unknown one shows what
    // the row provides and then aborts.
    void exitCheck(const CodeCheck &f)
    {
        switch (f.rule) {
        case CodeRule::SalesLine:
            return salesLineExit(f);
        case CodeRule::Destination:
            return destinationExit(f);
        case CodeRule::CategoryOfProducts:
            return categoryOfProductsExit(f);
        default:
            break;
        }
        TNumEdit *field = num(f);
        const double value = field->value();
        if (value == 0) {
            label(f)->setText(QString::fromUtf8(f.zeroLabel));
            // A group is looked up within its family, so clearing the family must clear the group
            // code and its label too.
            if (f.rule == CodeRule::FamilyEnablesGroup) {
                w.NumGrupo->setValue(0);
                w.lbGrupo->setText(QStringLiteral("<Todos>"));
            }
            return;
        }
        if (f.rule == CodeRule::GroupNeedsFamily && w.NumFamilia->value() == 0)
            needFamily();
        // Only the company and the family are passed on as context for the lookup; the other
        // parameters keep their defaults.
        MapParams known;
        known.codigoEmpresa = company();
        known.numFamilia = w.NumFamilia->value();
        const std::optional<QString> d = describeField(f, value, known);
        const QString description = d.value_or(QString());
        // Written before the outcome is judged, so an unknown code leaves an empty text here and
        // not the description of the code before.
        if (f.retorno)
            w.wRetorno = description;
        if (!d) {
            if (f.notFoundBox)
                box(QString::fromUtf8(f.notFoundBox));
            if (f.notFoundLabel)
                label(f)->setText(QString::fromUtf8(f.notFoundLabel));
            abortSilently(); // the field keeps the focus
        }
        label(f)->setText(description);
        // With a family known, the group can be entered. The focus goes to the yield family, both
        // after typing and after a lookup.
        if (f.rule == CodeRule::FamilyEnablesGroup) {
            w.NumGrupo->setEnabled(true);
            w.b_Grupo->setEnabled(true);
            w.NumFamiliaREND->setFocus(Qt::OtherFocusReason);
        }
    }

    void salesLineExit(const CodeCheck &f)
    {
        // Works on the typed text and not on the number, because the line is looked up by that
        // text. An emptied field is set back to 0 and counts as "all".
        const QString typed = w.NumLinha->text().trimmed();
        if (typed.isEmpty()) {
            w.NumLinha->setValue(0);
            label(f)->setText(QString::fromUtf8(f.zeroLabel));
            return;
        }
        if (typed == QLatin1String("0")) {
            label(f)->setText(QString::fromUtf8(f.zeroLabel));
            return;
        }
        const std::optional<SalesLine> line = describeSalesLine(typed);
        if (!line) {
            // -1 marks that no line was found. It is set before the abort, since nothing after
            // that call runs.
            w.sequencial_linha = -1;
            label(f)->setText(QString::fromUtf8(f.notFoundLabel));
            abortSilently();
        }
        w.sequencial_linha = line->sequencial;
        label(f)->setText(line->descricao);
    }

    void destinationExit(const CodeCheck &f)
    {
        const QString typed = w.edDestino->text().trimmed().toUpper();
        if (typed.isEmpty()) {
            label(f)->setText(QString::fromUtf8(f.zeroLabel));
            return;
        }
        // Both variants can be ticked together while the stock map is ticked, and then it is open
        // whether the text is a state or a country. The user is told, but may leave the field.
        if (w.ckEstadualMapaVendas->isChecked() && w.ckInternacionalMapaVendas->isChecked()) {
            box(QStringLiteral("Para Selecionar o Destino, Escolha Imprimir Interestadual ou Internacional!"));
            return;
        }
        // With neither variant ticked this is false, so the text is looked up as a state.
        const bool international = w.ckInternacionalMapaVendas->isChecked();
        const std::optional<QString> d = describeDestination(typed, international);
        if (!d) {
            box(destinationNotFound(international));
            label(f)->setText(QString::fromUtf8(f.notFoundLabel));
            abortSilently();
        }
        label(f)->setText(*d);
    }

    // The check wired to NumCategoriaProd reads the main category field.
    void categoryOfProductsExit(const CodeCheck &f)
    {
        const double value = w.NumCategoria->value();
        if (value == 0)
            return;
        const QVariant d = describeCode(QString::fromLatin1(f.table), QString::fromLatin1(f.column),
                                        QString::fromLatin1(f.key), value);
        if (d.isNull()) {
            box(QString::fromUtf8(f.notFoundBox));
            w.NumCategoria->setFocus(Qt::OtherFocusReason);
        }
    }

    void listExit()
    {
        // Blanks and line breaks alone count as an empty list. As soon as there is a code the
        // label is emptied, because several codes have no single description.
        w.lbLinhaProducao->setText(w.memoLinhaProd->toPlainText().trimmed().isEmpty() ? QStringLiteral("<Todos>")
                                                                                      : QString());
    }

    // Moves the focus to the field (the field left before runs its check);
    // a refusal there ends the lookup.
    void enter(QWidget *field)
    {
        field->setFocus(Qt::OtherFocusReason);
        // If the check of the field left before put the focus back, the window's focus is not on
        // the new field and no dialog may open.
        if (w.focusWidget() != field)
            abortSilently();
    }

    // Order matters: move the focus, ask the dialog, write the result, check it. When the user
    // cancels, the function returns before the field is touched, so code and label stay as they
    // were.
    void lookupClick(const CodeCheck &f)
    {
        QWidget *field = widget(f.field);
        enter(field);
        QVariant result;
        switch (f.lookup) {
        case LookupKind::Global: {
            QString key = QString::fromLatin1(f.button);
            if (f.rule == CodeRule::Destination) {
                const bool inter = w.ckEstadualMapaVendas->isChecked();
                const bool intl = w.ckInternacionalMapaVendas->isChecked();
                // Equal means both or neither. The lookup needs exactly one variant, as it decides
                // between the statement for countries and the one for states; the exit check is
                // less strict and takes neither as a state.
                if (inter == intl) {
                    box(QStringLiteral("Para Pesquisar o Destino, Escolha Imprimir Interestadual ou Internacional!"));
                    return;
                }
                key += intl ? QStringLiteral(":pais") : QStringLiteral(":estado");
            }
            lookup::TF_PesquisaGlobal *d = lookup::F_PesquisaGlobal();
            // The dialog is shared, so the statement, the result field and the search mode are set
            // anew for each call and do not rest on what the last user left.
            d->Query.close();
            d->Query.setSql(lookupStatement(key));
            d->ResultField = 2;
            d->WordSearch = true;
            result = d->Open();
            if (result.isNull())
                return;
            // A country code arrives as a number and is written without decimals, so 105.0 becomes
            // "105". A state's abbreviation is written as text.
            if (f.rule == CodeRule::Destination && w.ckInternacionalMapaVendas->isChecked())
                w.edDestino->setText(QString::number(qlonglong(result.toDouble())));
            else
                static_cast<QLineEdit *>(field)->setText(text(result));
            break;
        }
        case LookupKind::Global5: {
            lookup::Bindings bindings;
            if (f.rule == CodeRule::GroupNeedsFamily) {
                if (w.NumFamilia->value() == 0)
                    needFamily();
                // Limits the list to groups of the chosen family; without a family the lookup has
                // already ended in needFamily().
                bindings << qMakePair(QStringLiteral("codigo_familia"), QVariant(w.NumFamilia->value()));
            }
            result = lookup::F_PesquisaGlobal5()->Open(lookupStatement(QString::fromLatin1(f.button)), 1, 2, 3,
                                                       lookup::pgWordSearch, QString(), bindings);
            if (result.isNull())
                return;
            if (f.valueResult)
                num(f)->setValue(result.toDouble());
            else
                static_cast<QLineEdit *>(field)->setText(text(result));
            break;
        }
        case LookupKind::Global5Report: {
            lookup::TF_PesquisaGlobal5Report *d = lookup::F_PesquisaGlobal5Report();
            d->parametrosPesquisa.Sql = lookupStatement(QString::fromLatin1(f.button));
            const std::optional<QStringList> list = d->Open();
            if (!list || list->isEmpty())
                return;
            // The dialog returns a list, but the field holds one code, so only the first entry is
            // used.
            num(f)->setValue(list->first().toDouble());
            break;
        }
        case LookupKind::Multiple:
        case LookupKind::None:
            return;
        }
        // Writing the code from the program does not leave the field, so the check is called here
        // to bring the label up to date at once.
        exitCheck(f);
    }

    void listLookupClick(const ListField &l)
    {
        auto *memo = widget<QPlainTextEdit>(l.field);
        enter(memo);
        lookup::Bindings bindings;
        const QString sql = lookupStatement(QString::fromLatin1(l.button));
        // The company is bound only when the statement asks for it, as the three lists do not
        // share one statement.
        if (sql.contains(QLatin1String(":codigo_empresa")))
            bindings << qMakePair(QStringLiteral("codigo_empresa"), QVariant(company()));
        std::optional<QStringList> codes;
        {
            // Created for this one call and released afterwards.
            auto dialog = std::make_unique<lookup::TF_PesquisaMultiplaSelecao5>();
            codes = dialog->Open(sql, 1, 2, 3, lookup::pgWordSearchMultiplaSelecao, QString(), bindings);
        }
        // The chosen codes are added below those already there, one a line. Nothing is replaced,
        // and a code chosen twice is listed twice.
        if (codes)
            for (const QString &code : *codes)
                memo->appendPlainText(code);
        if (memo == w.memoLinhaProd)
            w.lbLinhaProducao->setText(codes ? QString() : QStringLiteral("<Todos>"));
    }
};

void installCodeChecks(TF_RMapa_SIGSIF_DED063 &window)
{
    // Call this once for each window, after its controls are built: a second set would open each
    // lookup twice. The window owns the object.
    auto *checks = new CodeChecks(window);
    checks->install();
}

} // namespace ded::report
