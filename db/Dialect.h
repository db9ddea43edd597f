#pragma once
// The short, named list of things that differ between engines. Statements are
// written once, in SQL that every engine accepts, and use these escapes where
// they need an engine-specific piece; Query expands them just before the
// statement goes to the engine (the SQL lines a caller sees stay as written):
//
//   {user}                 the database login name of the session
//   {now}                  the server's current date and time
//   {day(expr)}            expr truncated to midnight (expr may hold parentheses)
//   {fn SCHEMA.[PKG.]NAME(args)}   call of an ERP function
//   {call SCHEMA.[PKG.]NAME(args)} a whole statement calling an ERP procedure
//                                  (Oracle: BEGIN ...; END;)
//   {first row}            after ORDER BY: only the first row of the result
//                          (Oracle, like the SQL standard: FETCH FIRST 1 ROWS ONLY)
//
// Routine names map to engine objects by one rule:
//   PostgreSQL:  schema.pkg_name     e.g. KELMO.PKG_KELMO.GET_EMPRESA -> kelmo.pkg_kelmo_get_empresa
//   SQLite:      schema_pkg_name     e.g. KELMO.PKG_KELMO.GET_EMPRESA -> kelmo_pkg_kelmo_get_empresa
//   (without a package: KELMO.PERMISSAO_EMPRESA -> kelmo.permissao_empresa / kelmo_permissao_empresa)
// Each routine that returns nothing in Oracle returns a dummy value elsewhere so
// that "{call ...}" can be a SELECT.
//
// Work tables private to a database session: the IN-lists KELMO.CLAUSULA_IN,
// the session parameters KELMO.KELMO_SESSION and the stock map's
// KELMO_VEN.MAPA_SIF_DED063_TMP hold rows of one session only (two users at
// once never see or delete each other's rows). Statements name them as
// above; outside literals and comments the name becomes the session's own
// table of the same last name:
//   SQLite:      temp.clausula_in, temp.kelmo_session, temp.mapa_sif_ded063_tmp
//   PostgreSQL:  pg_temp.clausula_in, ...
// The ERP database's session setup creates them (temporary tables, emptied
// when the session ends).
//
// The user: the ERP stores login names in upper case (Oracle folds them), so
// {user} gives the login in upper case on every engine.
//
// What the escapes become:
//   SQLite:      {user} upper(kelmo_user()) (an ERP connection function), {now} local
//                time as date text, {day(e)} strftime('%Y-%m-%d 00:00:00', e),
//                {call X(a)} SELECT x(a), {first row} LIMIT 1; no role step.
//   PostgreSQL:  {user} upper(session_user) (the login, also after SET ROLE), {now}
//                statement start as timestamp(0), {day(e)} date_trunc('day',
//                CAST(e AS timestamp)), {call X(a)} SELECT schema.x(a),
//                {first row} FETCH FIRST 1 ROWS ONLY;
//                role step SET ROLE name (no password on this engine).
// Escapes inside string literals and comments are left as they stand; an
// unknown or malformed escape throws DbError.
//
// Dates: SQLite stores and binds them as text "YYYY-MM-DD HH:MM:SS[.fff]",
// with ".fff" only when the milliseconds are not zero (see SqlText.h).
#include <QString>
#include <QStringList>

namespace ded::db {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString name() const = 0;                        // "sqlite", "postgresql"
    virtual QString currentUser() const = 0;                 // {user}
    virtual QString currentTimestamp() const = 0;            // {now}
    virtual QString truncDay(const QString &expr) const = 0; // {day(expr)}
    virtual QString routineName(const QString &oracleName) const = 0;
    virtual QString functionCall(const QString &oracleName, const QString &args) const = 0;  // {fn}
    virtual QString procedureCall(const QString &oracleName, const QString &args) const = 0; // {call}
    virtual QString firstRowOnly() const = 0;                                                // {first row}
    // Statement that enables a role with its password, or empty when the
    // engine has nothing to do for it.
    virtual QString enableRole(const QString &role) const = 0;

    // Prefix under which the session's private work tables are reached
    // ("temp", "pg_temp").
    virtual QString sessionSchema() const = 0;

    // Expands the escapes above and reaches the session work tables in one
    // statement text.
    QString expand(const QString &sql) const;

    // The session work tables of the list above, lower case: "kelmo.clausula_in", ...
    static const QStringList &sessionTables();

private:
    QString expandEscapes(const QString &sql) const;
};

} // namespace ded::db
