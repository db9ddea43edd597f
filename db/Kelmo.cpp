/*
 * Runs short, fixed-purpose statements on the connection named by kDataBase. Each function that
 * reaches the database builds a local Query, sets its SQL, binds any values and then opens or
 * executes it, so no state passes between calls here. Values travel as parameters, while table,
 * column and condition texts are joined into the statement. valorComoTexto() gives BuscaValor()
 * and InsereClausulaIn() one common text form for what they bind.
 */
#include "Kelmo.h"
#include "Database.h"
#include "DbError.h"
#include "Query.h"
#include "SqlText.h"

#include <cmath>

namespace ded::db {

namespace {
QString dataBase()
{
    return QString::fromLatin1(kDataBase);
}
} // namespace

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q(dataBase());
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from KELMO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.setFloat(QStringLiteral("empresa"), codigoEmpresa);
    q.open();
    if (q.eof())
        return QString();
    QString nome = q.asString(QStringLiteral("NOME"));
    // Shifts a to z only, for example 'c' (99 - 97 + 65 = 67) to 'C'. "Comunicação" becomes
    // "COMUNICAçãO", which toUpper() would not give.
    for (QChar &c : nome)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return nome;
}

QImage LogotipoEmpresa()
{
    try {
        Query q(dataBase());
        q.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM KELMO_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = {fn KELMO.PKG_KELMO.GET_EMPRESA}")});
        q.open();
        if (q.eof() || q.isNull(QStringLiteral("LOGOTIPO")))
            return QImage();
        const QVariant v = q.value(QStringLiteral("LOGOTIPO"));
        // The column may arrive as bytes or as text. Latin-1 turns each character up to U+00FF
        // back into one byte, where UTF-8 would alter the image data.
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
        return QImage::fromData(bytes);
    } catch (...) {
        return QImage();
    }
}

QString UsuarioBanco()
{
    Query q(dataBase());
    // USER is a reserved word, so the alias is quoted. Neither SQLite nor PostgreSQL has a
    // built-in DUAL, so the database must provide one.
    q.setSql(QStringLiteral("select {user} \"USER\" from dual"));
    q.open();
    return q.asString(QStringLiteral("USER"));
}

int EmpresaAtual()
{
    Query q(dataBase());
    q.setSql(QStringLiteral("select {fn KELMO.PKG_KELMO.Get_Empresa} EMPRESA from dual"));
    q.open();
    return int(q.asInteger(QStringLiteral("EMPRESA")));
}

QDateTime DataServidor()
{
    Query q(dataBase());
    q.setSql(QStringLiteral("SELECT {now} \"Data\" FROM DUAL"));
    q.open();
    return q.asDateTime(QStringLiteral("Data"));
}

QString valorComoTexto(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString(QLatin1String(""));
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        // The range test keeps the cast to qint64 defined, infinity included. 12.0 gives "12";
        // 12.5 and 1e15 fall through to the 15-digit form and give "12.5" and "1e+15".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(valor.toLongLong());
    case QMetaType::QDate:
        // Dates pass through the same formatter as date-times, so both kinds are bound in one
        // layout.
        return toSqlDateText(calendarDateTime(valor.toDate()));
    case QMetaType::QDateTime:
        return toSqlDateText(valor.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(valor.toByteArray());
    default:
        return valor.toString();
    }
}

QStringList BuscaValorSql(const QString &tabela, const QString &campo, const QString &campoChave,
                          const QString &condicao)
{
    // With field NOME, table T, key CODIGO and condition "A = 1 OR B = 2" the lines read "SELECT
    // NOME FROM T WHERE CODIGO = :1" and "AND (A = 1 OR B = 2)". Without the parentheses the OR
    // would let rows with another key through.
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") +
                    campoChave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    return sql;
}

QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave, const QVariant &valorChave,
                    const QString &condicao)
{
    Query q(dataBase());
    q.setSql(BuscaValorSql(tabela, campo, campoChave, condicao));
    // The parameter is named "1" to match ":1" in the statement. Binding text leaves it to the
    // engine to convert the key to the column's type.
    q.setText(QStringLiteral("1"), valorComoTexto(valorChave));
    q.open();
    if (q.eof())
        return QVariant();
    return q.value(0);
}

void LimpaClausulaIn(int chave)
{
    Query q(dataBase());
    q.setSql(QStringLiteral("DELETE FROM KELMO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.setInteger(QStringLiteral("Chave"), chave);
    q.execSql();
}

void InsereClausulaIn(int chave, const QVariant &valor)
{
    // Doubles as the accept flag: it stays empty for a null value or an unlisted type, and the
    // throw below then comes before any statement is created.
    QString coluna;
    if (valor.isValid() && !valor.isNull()) {
        switch (valor.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::UChar:
        case QMetaType::Float:
        case QMetaType::Double:
            coluna = QStringLiteral("NUMERO");
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            coluna = QStringLiteral("DATA");
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            coluna = QStringLiteral("CARACTER");
            break;
        default:
            break;
        }
    }
    if (coluna.isEmpty())
        throw DbError(QStringLiteral("Tipo de dado inválido!"));
    Query q(dataBase());
    // The column name can be joined in because it is one of the three constants above; the value
    // itself is bound.
    q.setSql(QStringList{QStringLiteral("INSERT INTO KELMO.CLAUSULA_IN ( CHAVE , ") + coluna + QStringLiteral(" ) "),
                         QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.setInteger(QStringLiteral("CHAVE"), chave);
    // Numbers and dates are bound as text too, so the engine converts them for NUMERO and DATA.
    q.setText(QStringLiteral("DADOS"), valorComoTexto(valor));
    q.execSql();
}

QString SincronizaSessao()
{
    Query q(dataBase());
    // In LIKE the asterisks are ordinary characters and only the final % is a wildcard.
    q.setSql(QStringLiteral("select * from kelmo.kelmo_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.asString(QStringLiteral("name"));
        // A row named "*BDE*SERVER" with c_value "X" becomes the line "SERVER=X".
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + q.asString(QStringLiteral("c_value"));
    }
    // Setting new SQL ends the use of the result set, so the rows must be copied into lines first.
    // A later call returns empty text unless new rows have been left.
    q.setSql(QStringLiteral("delete from kelmo.kelmo_session where name like '*BDE*%'"));
    q.execSql();
    return lines.join(QLatin1Char('\n'));
}

} // namespace ded::db
