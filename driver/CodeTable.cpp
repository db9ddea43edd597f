/*
 * Describes the codes typed into report parameters by looking them up in the database, driven by a
 * table of field rows. A caller finds a row with codeField and passes it to describeField, which
 * picks the second key value from the snapshot and lets describeCode build and run the query.
 * Sales lines and destinations need their own steps but end in describeCode too. The rest hands
 * out SQL text for lookups, companies and production lines, which callers bind and run themselves.
 * The tables are constant, so nothing is remembered between calls.
 */
#include "CodeTable.h"

#include "db/Database.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "engine/DisplayFormat.h"

namespace ded::report {

namespace {

// Marks an absent button, label, table or column in the rows below. The message columns use
// nullptr instead, where it means silent or unchanged.
const char *const kNone = "";

// Field, button, label, description lookup, labels and messages, rule,
// dialog, extra value, snapshot fields, name in the tool's messages.
const QList<CodeCheck> kFields = {
    {"NumSIF", "b_GrupoSif", "lbGrupoSIF", "KELMO_PEC.INSPECAO_FEDERAL", "descricao", "codigo_inspecao", kNone,
     "<Todos>", "O Grupo SIF não foi encontrado!", "< Todos >", false, CodeRule::Plain, LookupKind::Global, false,
     ExtraValue::None, &MapParams::numSIF, &MapParams::lbGrupoSIF, "grupo SIF"},
    {"NumCategoria", "b_Categoria", "lbCategoria", "KELMO_VEN.V_CATEGORIA_SIF", "descricao", "ID_CATEGORIA_SIF", kNone,
     "<Todos>", "Categoria SIF não encontrada!", "< Todas >", false, CodeRule::Plain, LookupKind::Global, false,
     ExtraValue::None, &MapParams::numCategoria, &MapParams::lbCategoria, "categoria SIF"},
    {"NumFamilia", "b_Familia", "lbFamilia", "KELMO_MAT.FAMILIA", "Nome", "codigo_familia", kNone, "<Todas>", nullptr,
     nullptr, true, CodeRule::FamilyEnablesGroup, LookupKind::Global5, true, ExtraValue::None, &MapParams::numFamilia,
     &MapParams::lbFamilia, "família"},
    {"NumFamiliaREND", "b_familiaRend", "lbFamiliaRend", "KELMO_PCP.FAMILIA", "DESCRICAO", "CODIGO_FAMILIA", kNone,
     "<Todas>", nullptr, nullptr, true, CodeRule::Plain, LookupKind::Global5Report, true, ExtraValue::None,
     &MapParams::numFamiliaRend, &MapParams::lbFamiliaRend, "família de rendimento"},
    {"NumGrupo", "b_Grupo", "lbGrupo", "KELMO_MAT.GRUPO", "Nome", "codigo_grupo", "codigo_familia", "<Todos>", nullptr,
     nullptr, true, CodeRule::GroupNeedsFamily, LookupKind::Global5, true, ExtraValue::Family, &MapParams::numGrupo,
     &MapParams::lbGrupo, "grupo"},
    {"NumLote", "b_Lote", "lbLote", "KELMO_PCP.PARAMETRO_LOTE", "DESCRICAO", "NUMERO_LOTE", "codigo_empresa", "<Todos>",
     nullptr, nullptr, true, CodeRule::Plain, LookupKind::Global5, true, ExtraValue::Company, &MapParams::numLote,
     &MapParams::lbLote, "lote"},
    {"NumOrdem", "b_Ordem", "lbOrdem", "KELMO_PCP.TABELA_PCP", "DESCRICAO", "ID_TABELA_PCP", kNone, "<Todas>", nullptr,
     nullptr, true, CodeRule::Plain, LookupKind::Global5, true, ExtraValue::None, &MapParams::numOrdem,
     &MapParams::lbOrdem, "ordem de produção"},
    {"NumLinha", "b_Linha", "lbLinha", "KELMO_VEN.LINHA", "SEQUENCIAL_LINHA", "CODIGO_LINHA", kNone, "<Todas>", nullptr,
     "< Todas >", false, CodeRule::SalesLine, LookupKind::Global5, false, ExtraValue::None, &MapParams::numLinha,
     &MapParams::lbLinha, "linha"},
    {"edDestino", "b_Destino", "lbDestino", kNone, kNone, kNone, kNone, "< Todos >", nullptr, "< Todos >", false,
     CodeRule::Destination, LookupKind::Global, false, ExtraValue::None, nullptr, &MapParams::lbDestino, "destino"},
    {"NumCategoriaProd", kNone, kNone, "KELMO_VEN.V_CATEGORIA_SIF", "descricao", "ID_CATEGORIA_SIF", kNone, nullptr,
     "Categoria SIF não encontrada!", nullptr, false, CodeRule::CategoryOfProducts, LookupKind::None, false,
     ExtraValue::None, nullptr, nullptr, "categoria SIF"},
};

// The lines of the chosen company that the user may work on.
const QStringList kLinhasDoUsuario = {
    QStringLiteral("SELECT lp.id_linha_producao, lp.descricao"),
    QStringLiteral("  FROM kelmo_pcp.linha_producao lp"),
    QStringLiteral("  JOIN kelmo_fis.empresa e ON e.codigo_empresa = lp.codigo_empresa"),
    QStringLiteral("  JOIN kelmo_pcp.usuario_linha_producao ul ON ul.id_linha_producao = lp.id_linha_producao"),
    QStringLiteral(" WHERE ul.usuario = TRIM({user})"),
    QStringLiteral("   AND {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1"),
    QStringLiteral("   AND lp.codigo_empresa = :codigo_empresa"),
};

// Statements of the lookup buttons. Those of the oldest dialog filter by the
// upper-cased word in :WordSearch; the others are wrapped by their dialog.
const QList<QPair<QString, QString>> &statements()
{
    // Built before the list because both production line buttons copy it. The two statics are set
    // up on the first call and then reused, so the text cannot vary by user or company; those
    // enter through {user} and :codigo_empresa.
    static const QString linhas = userLinesStatement(LinesFor::Lookup).join(QLatin1Char('\n'));
    // The destination has two entries, "b_Destino:pais" and "b_Destino:estado", so a caller must
    // add the suffix; "b_Destino" alone finds nothing. In the group statement a :codigo_familia of
    // 0 switches the family filter off.
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("b_Categoria"),
         QStringLiteral("SELECT Descricao AS \"Descrição\", ID_CATEGORIA_SIF AS \"Código\"\n"
                        "  FROM KELMO_VEN.V_CATEGORIA_SIF\n"
                        " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' ")},
        {QStringLiteral("b_GrupoSif"),
         QStringLiteral("SELECT Descricao AS \"Descrição\", CODIGO_INSPECAO AS \"Código\"\n"
                        "  FROM KELMO_PEC.INSPECAO_FEDERAL\n"
                        " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' ")},
        {QStringLiteral("b_Destino:pais"), QStringLiteral("SELECT Descricao AS \"Descrição\", id_pais AS \"Código\"\n"
                                                          "  FROM kelmo_fis.pais\n"
                                                          " WHERE UPPER(descricao) LIKE :WordSearch ESCAPE '\\' ")},
        {QStringLiteral("b_Destino:estado"), QStringLiteral("SELECT NOME AS \"Descrição\", UF AS \"UF\"\n"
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
        {QStringLiteral("b_LinhaProducao"), linhas},
        {QStringLiteral("b_LinhaProducaoNao"), linhas},
        {QStringLiteral("b_grupoSifNao"),
         QStringLiteral("SELECT CODIGO_INSPECAO AS \"Código\", Descricao AS \"Descrição\"\n"
                        "  FROM KELMO_PEC.INSPECAO_FEDERAL\n"
                        " ORDER BY CODIGO_INSPECAO")},
    };
    return list;
}

} // namespace

// The list is filled during static initialisation, so static initialisers in other source files
// cannot rely on it being ready.
const QList<CodeCheck> &codeFields()
{
    return kFields;
}

const CodeCheck *codeField(const QString &field)
{
    // The comparison is case-sensitive and must match the whole name. The pointer returned refers
    // to an element of the constant list, so it stays valid while the program runs and the caller
    // must not delete it.
    for (const CodeCheck &f : kFields)
        if (field == QLatin1String(f.field))
            return &f;
    return nullptr;
}

// Names are compared exactly, including case: "b_GrupoSif" and "b_grupoSifNao" are spelled
// differently and have different statements. An unknown button gives a null string, which the
// caller has to test before running it.
QString lookupStatement(const QString &button)
{
    for (const auto &[name, sql] : statements())
        if (name == button)
            return sql;
    return QString();
}

QVariant describeCode(const QString &table, const QString &column, const QString &key, const QVariant &keyValue,
                      const QString &extra, double extraValue)
{
    db::Query q(QString::fromLatin1(db::kDataBase));
    // Identifiers cannot be bound as parameters, so table, column and key are pasted into the text
    // and must come from program constants, while the values are bound. For a lot this gives
    // SELECT DESCRICAO FROM KELMO_PCP.PARAMETRO_LOTE WHERE NUMERO_LOTE = :chave, followed by the
    // company condition.
    QStringList sql = {QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :chave").arg(column, table, key)};
    if (!extra.isEmpty())
        sql << QStringLiteral("   AND %1 = :extra").arg(extra);
    q.setSql(sql);
    if (engine::isNumber(keyValue))
        q.setFloat(QStringLiteral("chave"), keyValue.toDouble());
    else
        q.setText(QStringLiteral("chave"), keyValue.toString());
    // Bound under the same condition that added :extra to the text, so the parameter exists
    // whenever it is set. Without an extra column, extraValue is ignored.
    if (!extra.isEmpty())
        q.setFloat(QStringLiteral("extra"), extraValue);
    q.open();
    // A null result can mean no row or a row whose column is null; callers cannot tell the two
    // apart. If several rows match, the first one delivered wins, since the statement has no ORDER
    // BY.
    return q.isEmpty() ? QVariant() : q.value(0);
}

// Needs a row that names a table, which the edDestino row does not. A code of 0 is queried like
// any other, so a caller that wants zeroLabel must handle 0 before calling.
std::optional<QString> describeField(const CodeCheck &f, double code, const MapParams &p)
{
    double extraValue = 0;
    // The group is looked up within the snapshot's family and the lot within its company, so those
    // snapshot fields must be up to date before the call. The same lot number under another
    // company is not found.
    if (f.extraValue == ExtraValue::Company)
        extraValue = p.codigoEmpresa;
    else if (f.extraValue == ExtraValue::Family)
        extraValue = p.numFamilia;
    const QVariant d = describeCode(QString::fromLatin1(f.table), QString::fromLatin1(f.column),
                                    QString::fromLatin1(f.key), code, QString::fromLatin1(f.extra), extraValue);
    const QString text = db::displayText(d);
    // The two kinds of row differ on blank descriptions. A NumFamilia name made only of spaces
    // counts as not found, while a NumSIF description of spaces is returned as it is, because
    // there only null counts as not found.
    if (f.retorno ? text.trimmed().isEmpty() : d.isNull())
        return std::nullopt;
    return text;
}

std::optional<SalesLine> describeSalesLine(const QString &typed)
{
    // Dereferenced without a test, so kFields must keep a row named exactly "NumLinha".
    const CodeCheck &f = *codeField(QStringLiteral("NumLinha"));
    // The first query turns the typed code into SEQUENCIAL_LINHA, the column this row names as its
    // description. The second uses that number as the key to fetch the real description, which is
    // why describeField does not fit this field.
    const QVariant seq =
        describeCode(QString::fromLatin1(f.table), QString::fromLatin1(f.column), QString::fromLatin1(f.key), typed);
    if (seq.isNull())
        return std::nullopt;
    const QVariant d = describeCode(QString::fromLatin1(f.table), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("SEQUENCIAL_LINHA"), seq);
    // Only the sequence number decides whether the line exists; a line with a null DESCRICAO is
    // still returned.
    return SalesLine{seq.toDouble(), db::displayText(d)};
}

std::optional<QString> describeDestination(const QString &typed, bool international)
{
    QVariant d;
    if (international) {
        // A country code is a number: other text names no country.
        bool number = false;
        // Text such as "BR" or "1.5", an empty field or a number too large for 64 bits leaves
        // number false. No query runs then, d stays null and the result is nullopt. "55" is passed
        // on as 55.0, so describeCode receives a numeric key.
        const qlonglong code = typed.toLongLong(&number);
        if (number)
            d = describeCode(QStringLiteral("kelmo_fis.pais"), QStringLiteral("descricao"), QStringLiteral("id_pais"),
                             double(code));
    } else {
        // The abbreviation goes to the query as typed, with no trimming or change of case here.
        d = describeCode(QStringLiteral("kelmo_mat.estado"), QStringLiteral("nome"), QStringLiteral("uf"), typed);
    }
    if (d.isNull())
        return std::nullopt;
    return db::displayText(d);
}

// Pass the same flag as to describeDestination, so that the message names the kind of place that
// was searched.
QString destinationNotFound(bool international)
{
    return international ? QStringLiteral("País não encontrado!") : QStringLiteral("Estado não encontrado!");
}

QStringList companyStatement(bool oneCompany)
{
    QStringList sql = {
        QStringLiteral("SELECT e.codigo_empresa, COALESCE(e.razao_social, '') AS razao_social"),
        QStringLiteral("  FROM kelmo_fis.empresa e"),
        QStringLiteral(" WHERE {fn KELMO.PERMISSAO_EMPRESA(e.codigo_empresa)} = 1"),
    };
    // Has to be added before the ORDER BY, as it continues the WHERE clause. The caller must bind
    // :codigo_empresa only in this form, because the other has no such parameter. The permission
    // test stays in both, so a company the user may not see yields no row.
    if (oneCompany)
        sql << QStringLiteral("   AND e.codigo_empresa = :codigo_empresa");
    sql << QStringLiteral(" ORDER BY e.codigo_empresa");
    return sql;
}

// Each variant extends a copy of the shared statement, whose last line is a WHERE condition; added
// text must therefore start with AND, or with a clause that may follow WHERE. All variants need
// :codigo_empresa bound.
QStringList userLinesStatement(LinesFor use)
{
    QStringList sql = kLinhasDoUsuario;
    switch (use) {
    case LinesFor::WindowList:
        // The process type filter applies to the first SELECT only, so the "<Todas>" row is always
        // present, even when the user has no line. ORDER BY 1 sorts the whole union by id, which
        // puts 0 ahead of positive ids.
        sql << QStringLiteral("   AND lp.tipo_processo = 'M'") << QStringLiteral("UNION")
            << QStringLiteral("SELECT 0, '<Todas>' FROM dual") << QStringLiteral(" ORDER BY 1");
        break;
    case LinesFor::Lookup:
        // A name that two lines share comes in the same order on every engine.
        sql << QStringLiteral(" ORDER BY lp.descricao, lp.id_linha_producao");
        break;
    case LinesFor::OneSlaughterLine:
        // Serves as a check of one line: besides the company, :id_linha_producao must be bound. No
        // row comes back when the line belongs to another company, has another process type or is
        // not assigned to the user.
        sql << QStringLiteral("   AND lp.tipo_processo = 'M'")
            << QStringLiteral("   AND lp.id_linha_producao = :id_linha_producao");
        break;
    }
    return sql;
}

} // namespace ded::report
