/*
 * Checks the codes typed into the report window and runs the lookups that fill them. A constant
 * table describes each code field, and one CodeChecks object wires the window from it: leaving a
 * field runs exitCheck(), while its button, or F3 on some fields, runs lookupClick(). A lookup
 * writes the chosen code into the field and then runs the same exit check, so typed and picked
 * codes take one path to the label. A refusal ends in abortSilently(), which does not return. The
 * multi-line lists take a separate path that appends codes without checking them.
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

const char *const kNone = "";

// Field, button, label, description lookup, labels and messages, rule, dialog.
const QList<CodeCheck> kFields = {
    {"NumSIF", "b_GrupoSif", "lbGrupoSIF", "KELMO_PEC.INSPECAO_FEDERAL", "descricao", "codigo_inspecao", kNone,
     "<Todos>", "O Grupo SIF não foi encontrado!", "< Todos >", false, CodeRule::Plain, LookupKind::Global, false},
    {"NumCategoria", "b_Categoria", "lbCategoria", "KELMO_VEN.V_CATEGORIA_SIF", "descricao", "ID_CATEGORIA_SIF",
     kNone, "<Todos>", "Categoria SIF não encontrada!", "< Todas >", false, CodeRule::Plain, LookupKind::Global,
     false},
    {"NumFamilia", "b_Familia", "lbFamilia", "KELMO_MAT.FAMILIA", "Nome", "codigo_familia", kNone, "<Todas>",
     nullptr, nullptr, true, CodeRule::FamilyEnablesGroup, LookupKind::Global5, true},
    {"NumFamiliaREND", "b_familiaRend", "lbFamiliaRend", "KELMO_PCP.FAMILIA", "DESCRICAO", "CODIGO_FAMILIA", kNone,
     "<Todas>", nullptr, nullptr, true, CodeRule::Plain, LookupKind::Global5Report, true},
    {"NumGrupo", "b_Grupo", "lbGrupo", "KELMO_MAT.GRUPO", "Nome", "codigo_grupo", "codigo_familia", "<Todos>",
     nullptr, nullptr, true, CodeRule::GroupNeedsFamily, LookupKind::Global5, true},
    {"NumLote", "b_Lote", "lbLote", "KELMO_PCP.PARAMETRO_LOTE", "DESCRICAO", "NUMERO_LOTE", "codigo_empresa",
     "<Todos>", nullptr, nullptr, true, CodeRule::Plain, LookupKind::Global5, true},
    {"NumOrdem", "b_Ordem", "lbOrdem", "KELMO_PCP.TABELA_PCP", "DESCRICAO", "ID_TABELA_PCP", kNone, "<Todas>",
     nullptr, nullptr, true, CodeRule::Plain, LookupKind::Global5, true},
    {"NumLinha", "b_Linha", "lbLinha", "KELMO_VEN.LINHA", "SEQUENCIAL_LINHA", "CODIGO_LINHA", kNone, "<Todas>",
     nullptr, "< Todas >", false, CodeRule::SalesLine, LookupKind::Global5, false},
    {"edDestino", "b_Destino", "lbDestino", kNone, kNone, kNone, kNone, "< Todos >", nullptr, "< Todos >", false,
     CodeRule::Destination, LookupKind::Global, false},
    {"NumCategoriaProd", kNone, kNone, "KELMO_VEN.V_CATEGORIA_SIF", "descricao", "ID_CATEGORIA_SIF", kNone,
     nullptr, "Categoria SIF não encontrada!", nullptr, false, CodeRule::CategoryOfProducts, LookupKind::None,
     false},
};

// The list fields: codes appended by a multiple-selection lookup.
struct ListField {
    // Both members are object names searched in the window at run time; install() uses the widgets
    // without a null test, so each name must exist there.
    const char *field;
    const char *button;
};
const QList<ListField> kLists = {
    {"memoLinhaProd", "b_LinhaProducao"},
    {"MemoLinhaProdNao", "b_LinhaProducaoNao"},
    {"MemoGrupoSIFNao", "b_grupoSifNao"},
};

// Lines of the chosen company that the user may work on (every process type).
// Lookup statements that order by a name add the code after it, so that two
// rows of one name come in the same order on every engine.
const QString kSqlLinhasProducao = QStringLiteral(
    "SELECT lp.id_linha_producao, lp.descricao\n"
    "  FROM kelmo_pcp.linha_producao lp\n"
    "  JOIN kelmo_fis.empresa e ON e.codigo_empresa = lp.codigo_empresa\n"
    "  JOIN kelmo_pcp.usuario_linha_producao ul ON ul.id_linha_producao = lp.id_linha_producao\n"
    " WHERE ul.usuario = TRIM({user})\n"
    "   AND {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1\n"
    "   AND lp.codigo_empresa = :codigo_empresa\n"
    " ORDER BY lp.descricao, lp.id_linha_producao");

// Statements of the lookup buttons. Those of the oldest dialog filter by the
// upper-cased word in :WordSearch; the others are wrapped by their dialog.
const QList<QPair<QString, QString>> kStatements = {
    {QStringLiteral("b_Categoria"),
     QStringLiteral("SELECT Descricao AS \"Descrição\", ID_CATEGORIA_SIF AS \"Código\"\n"
                    "  FROM KELMO_VEN.V_CATEGORIA_SIF\n"
                    " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' ")},
    {QStringLiteral("b_GrupoSif"),
     QStringLiteral("SELECT Descricao AS \"Descrição\", CODIGO_INSPECAO AS \"Código\"\n"
                    "  FROM KELMO_PEC.INSPECAO_FEDERAL\n"
                    " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' ")},
    {QStringLiteral("b_Destino:pais"),
     QStringLiteral("SELECT Descricao AS \"Descrição\", id_pais AS \"Código\"\n"
                    "  FROM kelmo_fis.pais\n"
                    " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' ")},
    {QStringLiteral("b_Destino:estado"),
     QStringLiteral("SELECT NOME AS \"Descrição\", UF AS \"UF\"\n"
                    "  FROM kelmo_mat.estado\n"
                    " WHERE UPPER(NOME) LIKE :WordSearch ESCAPE '\\' ")},
    {QStringLiteral("b_Familia"),
     QStringLiteral("SELECT /*PRG #6366*/ codigo_familia AS \"Código\", nome AS \"Nome\"\n"
                    "  FROM KELMO_MAT.FAMILIA\n"
                    " ORDER BY nome, codigo_familia")},
    {QStringLiteral("b_Grupo"),
     QStringLiteral("SELECT /*PRG #6366*/ DISTINCT codigo_grupo AS \"Código\", Nome AS \"Nome\"\n"
                    "  FROM KELMO_MAT.Grupo\n"
                    " WHERE (:codigo_familia = 0 OR codigo_familia = :codigo_familia)\n"
                    " ORDER BY 2, 1")},
    {QStringLiteral("b_Linha"),
     QStringLiteral("SELECT /*PRG #6366*/ codigo_linha AS \"Código\", descricao AS \"Descrição\"\n"
                    "  FROM kelmo_ven.linha\n"
                    " ORDER BY descricao, codigo_linha")},
    {QStringLiteral("b_Lote"),
     QStringLiteral("SELECT /*PRG #6366*/ numero_lote AS \"Lote\", descricao AS \"Descrição\"\n"
                    "  FROM kelmo_pcp.parametro_lote")},
    {QStringLiteral("b_Ordem"),
     QStringLiteral("SELECT /*PRG #6366*/ ID_TABELA_PCP AS \"Número\", DESCRICAO AS \"Descrição\"\n"
                    "  FROM KELMO_PCP.TABELA_PCP")},
    {QStringLiteral("b_familiaRend"),
     QStringLiteral("SELECT /*PRG #6366*/ CODIGO_FAMILIA AS \"Código\", DESCRICAO AS \"Nome\", ATIVO\n"
                    "  FROM KELMO_PCP.FAMILIA")},
    {QStringLiteral("b_LinhaProducao"), kSqlLinhasProducao},
    {QStringLiteral("b_LinhaProducaoNao"), kSqlLinhasProducao},
    {QStringLiteral("b_grupoSifNao"),
     QStringLiteral("SELECT CODIGO_INSPECAO AS \"Código\", Descricao AS \"Descrição\"\n"
                    "  FROM KELMO_PEC.INSPECAO_FEDERAL\n"
                    " ORDER BY CODIGO_INSPECAO")},
};

// Shares the conversion of the lookup model, so that database values are turned into text by one
// routine throughout.
QString text(const QVariant &v)
{
    return lookup::QueryModel::text(v);
}

} // namespace

const QList<CodeCheck> &codeFields() { return kFields; }

// Exact, case-sensitive match on the key. Destination has no entry under its bare button name:
// lookupClick() adds ":pais" or ":estado" first. An unknown key gives a null string.
QString lookupStatement(const QString &button)
{
    for (const auto &[name, sql] : kStatements)
        if (name == button)
            return sql;
    return QString();
}

// Reads one column of the row whose key equals keyText, optionally narrowed by a second column.
// The result is null both when no row matches and when the column itself is null, so callers
// cannot tell these apart. Names cannot be bound as parameters and go into the statement text, so
// they must come from constants, as they do in the calls here; the values are bound.
QVariant describeCode(const QString &table, const QString &column, const QString &key, const QString &keyText,
                      const QString &extra, double extraValue)
{
    db::Query q(QString::fromLatin1(db::kDataBase));
    // For group 12 of family 3 the text becomes SELECT Nome FROM KELMO_MAT.GRUPO WHERE
    // codigo_grupo = :chave AND codigo_familia = :extra, with 12 and 3 bound.
    QStringList sql = {QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :chave").arg(column, table, key)};
    if (!extra.isEmpty())
        sql << QStringLiteral("   AND %1 = :extra").arg(extra);
    q.setSql(sql);
    q.setText(QStringLiteral("chave"), keyText);
    // Same condition as above: the parameter exists only when its line was added to the statement.
    if (!extra.isEmpty())
        q.setFloat(QStringLiteral("extra"), extraValue);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(0);
}

// The handler behind every row of the table.
class CodeChecks : public QObject {
public:
    // The window is the QObject parent and deletes this object, so the reference w does not
    // outlive its target while events are handled.
    explicit CodeChecks(TF_RMapa_SIGSIF_DED063 &w) : QObject(&w), w(w) {}

    // Connects every row of the two tables to its widgets. It is meant to run once per window,
    // since a second run would connect each button again and open its lookup twice per click.
    void install()
    {
        for (const CodeCheck &f : kFields) {
            QWidget *field = w.findChild<QWidget *>(QString::fromLatin1(f.field));
            // Capturing the row by reference is sound because kFields is constant and lives as
            // long as the program.
            w.registerExitCheck(field, [this, &f] { exitCheck(f); });
            // NumCategoriaProd has no button, so the pointer can be null here.
            if (auto *b = button(f))
                connect(b, &QToolButton::clicked, this, [this, &f] { guarded([&] { lookupClick(f); }); });
            // F3 is offered only where the lookup uses one of these two dialogs; on the other code
            // fields the key keeps its normal handling.
            if (f.lookup == LookupKind::Global5 || f.lookup == LookupKind::Global5Report)
                field->installEventFilter(this);
        }
        for (const ListField &l : kLists) {
            auto *memo = w.findChild<QWidget *>(QString::fromLatin1(l.field));
            w.registerExitCheck(memo, [this] { listExit(); });
            memo->installEventFilter(this);
            auto *b = w.findChild<QToolButton *>(QString::fromLatin1(l.button));
            connect(b, &QToolButton::clicked, this, [this, &l] { guarded([&] { listLookupClick(l); }); });
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type test must come first: the cast to QKeyEvent is valid only for key events, and
        // the || stops before it for others.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F3)
            return QObject::eventFilter(watched, event);
        const QString name = watched->objectName();
        for (const CodeCheck &f : kFields)
            if (name == QLatin1String(f.field)) {
                QToolButton *b = button(f);
                // The yield family's button may be off while its field is on.
                if (b && (f.lookup != LookupKind::Global5Report || b->isEnabled()))
                    guarded([&] { lookupClick(f); });
                // F3 counts as handled even when the button is off, so it does not travel on to
                // the field.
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

    // Finds a child of the window by its object name. Rows without a button or label give null,
    // which callers must allow for where their row can lack one.
    template <class T = QWidget> T *widget(const char *name) const
    {
        return *name ? w.findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QToolButton *button(const CodeCheck &f) const { return widget<QToolButton>(f.button); }
    QLabel *label(const CodeCheck &f) const { return widget<QLabel>(f.label); }
    TNumEdit *num(const CodeCheck &f) const { return widget<TNumEdit>(f.field); }

    // "box": the window's caption as title, information icon, OK.
    void box(const QString &textOf) { w.message(QMessageBox::Information, textOf); }
    void warning(const QString &textOf) { w.message(QMessageBox::Warning, textOf); }

    // Code of the company on which the window's query stands, or 0 when that query is missing,
    // closed, empty or past its end. It narrows the check of NumLote and the production line
    // lookups.
    double company() const
    {
        db::Query *q = w.Q_Empresa();
        return q && q->isOpen() && !q->isEmpty() && !q->eof() ? q->asFloat(QStringLiteral("codigo_empresa")) : 0;
    }

    // Shared by the group's exit check and its lookup, as a group code is looked up within a
    // family. The focus moves before the abort because nothing after abortSilently() runs.
    [[noreturn]] void needFamily()
    {
        warning(QStringLiteral("É necessário informar a família! "));
        w.NumFamilia->setFocus(Qt::OtherFocusReason);
        abortSilently();
    }

    // Runs when a code field is left and again after a lookup has filled it. Three rules have
    // handlers of their own; the rest share the path below: zero means no filter, any other value
    // must have a description, and a failure aborts.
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
        // Zero is answered without a query, by the label for "all".
        if (value == 0) {
            label(f)->setText(QString::fromUtf8(f.zeroLabel));
            // A group belongs to a family, so clearing the family clears the group and its label
            // with it.
            if (f.rule == CodeRule::FamilyEnablesGroup) {
                w.NumGrupo->setValue(0);
                w.lbGrupo->setText(QStringLiteral("<Todos>"));
            }
            return;
        }
        double extraValue = 0;
        // Two rows use the extra column: NumGrupo compares it with the chosen family, NumLote with
        // the current company. The group is refused before any query when no family is set.
        if (f.rule == CodeRule::GroupNeedsFamily) {
            if (w.NumFamilia->value() == 0)
                needFamily();
            extraValue = w.NumFamilia->value();
        } else if (*f.extra) {
            extraValue = company();
        }
        const QVariant d = describeCode(QString::fromLatin1(f.table), QString::fromLatin1(f.column),
                                        QString::fromLatin1(f.key), db::valorComoTexto(value),
                                        QString::fromLatin1(f.extra), extraValue);
        bool found;
        QString description;
        // The two ways differ for a row whose description is blank: with retorno it counts as not
        // found, without it only a null does. With retorno the text also stays in the window's
        // wRetorno, even after a failure.
        if (f.retorno) {
            w.wRetorno = text(d);
            description = w.wRetorno;
            found = !w.wRetorno.trimmed().isEmpty();
        } else {
            description = text(d);
            found = !d.isNull();
        }
        if (!found) {
            // Message and label are optional per row, so a null pointer means that step is left
            // out. Both come before the abort, which ends the method.
            if (f.notFoundBox)
                box(QString::fromUtf8(f.notFoundBox));
            if (f.notFoundLabel)
                label(f)->setText(QString::fromUtf8(f.notFoundLabel));
            abortSilently();   // the field keeps the focus
        }
        label(f)->setText(description);
        if (f.rule == CodeRule::FamilyEnablesGroup) {
            // The group can be chosen only once a valid family is known, so field and button are
            // switched on here.
            w.NumGrupo->setEnabled(true);
            w.b_Grupo->setEnabled(true);
            w.NumFamiliaREND->setFocus(Qt::OtherFocusReason);
        }
    }

    // Resolves a line in two steps: the typed code gives the line's sequence number, kept in the
    // window, and that number gives the description. If code 12 has sequence 345, sequencial_linha
    // becomes 345 and the label shows the DESCRICAO of 345.
    void salesLineExit(const CodeCheck &f)
    {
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
        const QVariant seq = describeCode(QString::fromLatin1(f.table), QString::fromLatin1(f.column),
                                          QString::fromLatin1(f.key), typed);
        if (seq.isNull()) {
            // Overwrites the sequence of an earlier line before aborting, so that a refused code
            // does not leave the old one in place.
            w.sequencial_linha = -1;
            label(f)->setText(QString::fromUtf8(f.notFoundLabel));
            abortSilently();
        }
        w.sequencial_linha = seq.toDouble();
        label(f)->setText(text(describeCode(QString::fromLatin1(f.table), QStringLiteral("DESCRICAO"),
                                            QStringLiteral("SEQUENCIAL_LINHA"), db::valorComoTexto(seq))));
    }

    // One field holds two kinds of code: a country number when only the international variant is
    // ticked, otherwise a state abbreviation. With neither variant ticked the text is read as a
    // state.
    void destinationExit(const CodeCheck &f)
    {
        // Upper case lets a state typed as "sp" match a stored "SP".
        const QString typed = w.edDestino->text().trimmed().toUpper();
        if (typed.isEmpty()) {
            label(f)->setText(QString::fromUtf8(f.zeroLabel));
            return;
        }
        // With both variants ticked the kind of code is undecided. This return does not abort, so
        // the label stays as it was and the focus may move on.
        if (w.ckEstadualMapaVendas->isChecked() && w.ckInternacionalMapaVendas->isChecked()) {
            box(QStringLiteral("Para Selecionar o Destino, Escolha Imprimir Interestadual ou Internacional!"));
            return;
        }
        QVariant d;
        QString notFound;
        if (w.ckInternacionalMapaVendas->isChecked()) {
            // A country code is a number: other text names no country.
            bool number = false;
            typed.toLongLong(&number);
            if (number)
                d = describeCode(QStringLiteral("kelmo_fis.pais"), QStringLiteral("descricao"),
                                 QStringLiteral("id_pais"), typed);
            notFound = QStringLiteral("País não encontrado!");
        } else {
            d = describeCode(QStringLiteral("kelmo_mat.estado"), QStringLiteral("nome"), QStringLiteral("uf"), typed);
            notFound = QStringLiteral("Estado não encontrado!");
        }
        // Null covers text that is no number for a country, a code without a row and a row without
        // a description.
        if (d.isNull()) {
            box(notFound);
            label(f)->setText(QString::fromUtf8(f.notFoundLabel));
            abortSilently();
        }
        label(f)->setText(text(d));
    }

    // The check wired to NumCategoriaProd reads the main category field.
    void categoryOfProductsExit(const CodeCheck &f)
    {
        const double value = w.NumCategoria->value();
        if (value == 0)
            return;
        const QVariant d = describeCode(QString::fromLatin1(f.table), QString::fromLatin1(f.column),
                                        QString::fromLatin1(f.key), db::valorComoTexto(value));
        if (d.isNull()) {
            box(QString::fromUtf8(f.notFoundBox));
            w.NumCategoria->setFocus(Qt::OtherFocusReason);
        }
    }

    // Registered for all three lists, but it reads only memoLinhaProd, the one whose state
    // lbLinhaProducao shows.
    void listExit()
    {
        w.lbLinhaProducao->setText(w.memoLinhaProd->toPlainText().trimmed().isEmpty() ? QStringLiteral("<Todos>")
                                                                                       : QString());
    }

    // Moves the focus to the field (the field left before runs its check);
    // a refusal there ends the lookup.
    void enter(QWidget *field)
    {
        field->setFocus(Qt::OtherFocusReason);
        // Qt gives no focus to a disabled field, so a lookup on such a field also ends here.
        if (w.focusWidget() != field)
            abortSilently();
    }

    // Takes the focus, opens the dialog named by the row, writes the choice into the field and
    // checks it. Closing the dialog without a choice returns early, leaving the field as it was
    // and skipping the check.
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
                // Equal flags mean both or neither, and each statement serves just one variant.
                // This is stricter than destinationExit(), which reads neither as a state.
                if (inter == intl) {
                    box(QStringLiteral("Para Pesquisar o Destino, Escolha Imprimir Interestadual ou Internacional!"));
                    return;
                }
                key += intl ? QStringLiteral(":pais") : QStringLiteral(":estado");
            }
            lookup::TF_PesquisaGlobal *d = lookup::F_PesquisaGlobal();
            d->Query.close();
            d->Query.setSql(lookupStatement(key));
            // In the statements given to this dialog the description comes first and the code
            // second.
            d->ResultField = 2;
            d->WordSearch = true;
            result = d->Open();
            if (result.isNull())
                return;
            if (f.rule == CodeRule::Destination && w.ckInternacionalMapaVendas->isChecked())
                w.edDestino->setText(QString::number(qlonglong(result.toDouble())));
            else
                static_cast<QLineEdit *>(field)->setText(text(result));
            break;
        }
        case LookupKind::Global5: {
            lookup::Bindings bindings;
            if (f.rule == CodeRule::GroupNeedsFamily) {
                // Tested before the dialog opens, as the group statement filters by the family
                // bound below.
                if (w.NumFamilia->value() == 0)
                    needFamily();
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
            // No list means the dialog gave no choice; an empty one is treated alike, which also
            // protects the first() below.
            if (!list || list->isEmpty())
                return;
            num(f)->setValue(list->first().toDouble());
            break;
        }
        case LookupKind::Multiple:
        case LookupKind::None:
            return;
        }
        // Fills the label at once, without waiting for the focus to leave, and refuses an
        // unsuitable choice just as it would a typed code.
        exitCheck(f);
    }

    // Adds the chosen codes below those already in the list, one per line and without looking for
    // repeats. They are not checked against the database.
    void listLookupClick(const ListField &l)
    {
        auto *memo = widget<QPlainTextEdit>(l.field);
        enter(memo);
        lookup::Bindings bindings;
        const QString sql = lookupStatement(QString::fromLatin1(l.button));
        // The production line statements have this parameter; the one for b_grupoSifNao does not,
        // so nothing is bound for it.
        if (sql.contains(QLatin1String(":codigo_empresa")))
            bindings << qMakePair(QStringLiteral("codigo_empresa"), QVariant(company()));
        // Declared outside the block so that the codes outlive the dialog, which is gone before
        // the list changes.
        std::optional<QStringList> codes;
        {
            // Created for this one call and released afterwards.
            auto dialog = std::make_unique<lookup::TF_PesquisaMultiplaSelecao5>();
            codes = dialog->Open(sql, 1, 2, 3, lookup::pgWordSearchMultiplaSelecao, QString(), bindings);
        }
        if (codes)
            for (const QString &code : *codes)
                memo->appendPlainText(code);
        if (memo == w.memoLinhaProd)
            w.lbLinhaProducao->setText(codes ? QString() : QStringLiteral("<Todos>"));
    }
};

void installCodeChecks(TF_RMapa_SIGSIF_DED063 &window)
{
    // No delete is needed: the window owns the object through the parent passed in the
    // constructor.
    auto *checks = new CodeChecks(window);
    checks->install();
}

} // namespace ded::report
