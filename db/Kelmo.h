#pragma once
// Small services over the Data_Base connection. Each uses one statement of its
// own and releases it on every path; database errors propagate as DbError
// unless said otherwise.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace ded::db {

// Company name, letters a-z upper-cased (accented letters kept as they are);
// "<Todas>" for a code of 0 or less without touching the database; empty when
// the company does not exist.
QString NomeEmpresa(double codigoEmpresa);

// Logo of the session's current company; a null image when there is none or
// anything fails. Never throws.
QImage LogotipoEmpresa();

// Login name of the database session.
QString UsuarioBanco();

// The session's current company (KELMO.PKG_KELMO.GET_EMPRESA).
int EmpresaAtual();

// The database server's date and time.
QDateTime DataServidor();

// First column of the first row of
//   SELECT <campo> FROM <tabela> WHERE <campoChave> = :1
//   AND (<condicao>)                 -- only when condicao is not empty
// with the key bound as text (a whole number without decimals, a null as
// empty text); null when there is no row. Table, column and condition texts
// must come from the program, never from a user: user values go in the key.
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave, const QVariant &valorChave,
                    const QString &condicao = QString());

// The statement BuscaValor runs, as lines.
QStringList BuscaValorSql(const QString &tabela, const QString &campo, const QString &campoChave,
                          const QString &condicao);

// Text form of a key or list value as bound by BuscaValor / InsereClausulaIn.
QString valorComoTexto(const QVariant &valor);

// Deletes the IN-list of one key from KELMO.CLAUSULA_IN.
void LimpaClausulaIn(int chave);

// Adds one element to the IN-list of a key: numbers (int, short, 8-bit
// unsigned, float, double) go to NUMERO, QDate/QDateTime to DATA, text
// (QString, QByteArray) to CARACTER; anything else (bool, 64-bit and other
// unsigned integers, invalid) throws DbError "Tipo de dado inválido!".
void InsereClausulaIn(int chave, const QVariant &valor);

// Reads the connection parameters the host left in kelmo.kelmo_session (rows
// named "*BDE*...", in n_value order), deletes them, and returns them as
// "NAME=value" lines joined with '\n' (empty when there was none).
QString SincronizaSessao();

} // namespace ded::db
