// Translation of schema.sql into each engine's DDL, and the schema's
// creation with the routines, roles and grants.
#include "erp_connect.h"
#include "erp_db.h"
#include "erp_messages.h"
#include "erp_sqlite.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

namespace ded::erp {

// Builds the ERP database from one shared SQL text, kSchemaSql, on either SQLite or PostgreSQL.
// The text is cut into statements, each is rewritten for the engine, and the createSchema overload
// for the connection type drops the old objects and runs the list. On PostgreSQL the foreign keys
// take their own path: they stand last in the list as ALTER TABLE statements, and addForeignKeys
// runs them once the tables exist. A failing statement throws ErpError after its open transaction
// is rolled back. createDemoRoles grants kelmo_user, so that role must have been created before.
extern const char *const kSchemaSql; // generated from schema.sql

namespace {

// Works by lines, without parsing SQL: a statement ends only where a semicolon is the last visible
// character of a line, so a comment after the semicolon keeps the statement open. Text after the
// last such line is not returned.
std::vector<std::string> splitStatements(const std::string &sql)
{
    std::vector<std::string> out;
    std::istringstream in(sql);
    std::string line, cur;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        // Comment lines are dropped even inside a statement, so a semicolon at the end of one
        // cannot cut the statement in two.
        if (first == std::string::npos || line.compare(first, 2, "--") == 0)
            continue;
        cur += line;
        cur += '\n';
        const auto last = line.find_last_not_of(" \t\r");
        if (last != std::string::npos && line[last] == ';') {
            // Removes the semicolon and the newline after it: "DROP VIEW a;\n" is stored as "DROP
            // VIEW a".
            cur.erase(cur.find_last_of(';'));
            out.push_back(cur);
            cur.clear();
        }
    }
    return out;
}

std::string mapTypes(std::string s, Engine e)
{
    // The patterns match whole uppercase words: "NUMBER(10,2)" becomes "NUMERIC(10,2)", while
    // UPDATE and a lowercase column name stay. A column named exactly DATE in capitals would be
    // rewritten too.
    static const std::regex number(R"(\bNUMBER\b)"), date(R"(\bDATE\b)"), blob(R"(\bBLOB\b)"), clob(R"(\bCLOB\b)");
    if (e == Engine::Sqlite) {
        s = std::regex_replace(s, number, "NUMERIC");
        // SQLite would give a column declared DATE numeric affinity; TEXT keeps date strings as
        // text. BLOB needs no mapping here.
        s = std::regex_replace(s, date, "TEXT");
        s = std::regex_replace(s, clob, "TEXT");
    } else {
        s = std::regex_replace(s, number, "NUMERIC");
        // Keeps the time of day to the whole second, which PostgreSQL's own DATE would drop.
        s = std::regex_replace(s, date, "TIMESTAMP(0)");
        s = std::regex_replace(s, clob, "TEXT");
        s = std::regex_replace(s, blob, "BYTEA");
    }
    return s;
}

// "kelmo_pec.lote_abate" -> {"kelmo_pec", "lote_abate"}
std::pair<std::string, std::string> splitName(const std::string &q)
{
    const auto dot = q.find('.');
    return {q.substr(0, dot), q.substr(dot + 1)};
}

// Sorts each statement by its opening words into table, index, view or other. Types are mapped in
// tables and in the other statements, but not in indexes and views.
std::vector<std::string> translate(Engine e)
{
    static const std::regex createTable(R"(^CREATE TABLE (\w+)\.(\w+))");
    static const std::regex createIndex(R"(^CREATE (UNIQUE )?INDEX (\w+) ON (\w+)\.(\w+))");
    static const std::regex createView(R"(^CREATE VIEW (\w+)\.(\w+))");
    // A foreign key is recognized only when it fills a line of its own and starts with the comma,
    // as in ", FOREIGN KEY (a) REFERENCES kelmo.t (b)". Because the comma belongs to the line,
    // taking the line out leaves a valid column list.
    static const std::regex fkLine(R"(^\s*, FOREIGN KEY \(([^)]*)\) REFERENCES (\w+)\.(\w+) \(([^)]*)\)\s*$)");
    std::vector<std::string> out, late;
    for (std::string st : splitStatements(kSchemaSql)) {
        std::smatch m;
        if (std::regex_search(st, m, createTable)) {
            const std::string schema = m[1], table = m[2];
            std::istringstream in(st);
            std::string line, body;
            while (std::getline(in, line)) {
                std::smatch f;
                if (std::regex_match(line, f, fkLine)) {
                    if (e == Engine::Sqlite) {
                        // SQLite cannot enforce a key across attached files, so only references
                        // within the table's own schema are kept. The parent is then named without
                        // its schema, since SQLite's grammar takes no qualifier there.
                        if (f[2] == schema)
                            body += "  , FOREIGN KEY (" + f[1].str() + ") REFERENCES " + f[3].str() + " (" +
                                    f[4].str() + ")\n";
                    } else {
                        // Held back until every table is listed, so tables may refer to ones that
                        // are created later or to each other.
                        late.push_back("ALTER TABLE " + schema + "." + table + " ADD FOREIGN KEY (" + f[1].str() +
                                       ") REFERENCES " + f[2].str() + "." + f[3].str() + " (" + f[4].str() + ")");
                    }
                    continue;
                }
                body += line + "\n";
            }
            out.push_back(mapTypes(body, e));
        } else if (std::regex_search(st, m, createIndex)) {
            // SQLite wants the schema on the index name and a bare table name: "CREATE INDEX ix ON
            // kelmo.t" becomes "CREATE INDEX kelmo.ix ON t". The optional UNIQUE travels in $1.
            if (e == Engine::Sqlite)
                st = std::regex_replace(st, createIndex, "CREATE $1INDEX $3.$2 ON $4");
            out.push_back(st);
        } else if (std::regex_search(st, m, createView)) {
            if (e == Engine::Sqlite) {
                // a view of an attached file names its own tables unqualified
                const std::string schema = m[1];
                // The head keeps its schema, which decides the file the view is created in; only
                // the text after it loses the prefix. Both parts are copied out before st is
                // assigned, because m points into st.
                const std::string head = m.str(0);
                std::string rest = st.substr(m.position(0) + head.size());
                rest = std::regex_replace(rest, std::regex("\\b" + schema + "\\."), "");
                st = head + rest;
            }
            out.push_back(st);
        } else {
            out.push_back(mapTypes(st, e));
        }
    }
    out.insert(out.end(), late.begin(), late.end());
    return out;
}

// ------------------------------------------------------------------ SQLite

void execSqlite(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        // The message was allocated by SQLite and is already copied into msg, so it is freed
        // before the throw.
        sqlite3_free(err);
        throw ErpError("SQLite: " + msg + "\n  in: " + sql.substr(0, 200));
    }
}

// Returns a finished list rather than a running query: SQLite refuses to drop a table while a
// SELECT on the same connection is still reading. SQLite's internal tables are left out, as they
// cannot be dropped.
std::vector<std::pair<std::string, std::string>> sqliteObjects(sqlite3 *db, const std::string &schema)
{
    std::vector<std::pair<std::string, std::string>> objs;
    sqlite3_stmt *st = nullptr;
    const std::string sql = "SELECT type, name FROM " + schema +
                            ".sqlite_master WHERE type IN ('table','view')"
                            " AND name NOT LIKE 'sqlite_%'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw ErpError("SQLite: " + std::string(sqlite3_errmsg(db)));
    while (sqlite3_step(st) == SQLITE_ROW)
        objs.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                          reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return objs;
}

// ------------------------------------------------------------------ PostgreSQL

void execPg(PGconn *conn, const std::string &sql)
{
    PGresult *r = PQexec(conn, sql.c_str());
    const auto status = PQresultStatus(r);
    // PQexec may return a null result, for instance when out of memory; libpq reports that as a
    // fatal error status, so it also ends in the throw.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw ErpError("PostgreSQL: " + msg + "  in: " + sql.substr(0, 200));
    }
    PQclear(r);
}

// The message function is generated from the same rules as the SQLite one.
std::string pgMensagemErro()
{
    std::string body = "CREATE FUNCTION kelmo.pkg_erro_mensagem_erro(p_texto text) RETURNS text\n"
                       "LANGUAGE plpgsql IMMUTABLE AS $fn$\n"
                       "DECLARE t text := lower(coalesce(p_texto, ''));\n"
                       "BEGIN\n"
                       "  IF p_texto IS NULL THEN RETURN NULL; END IF;\n";
    // Rule order is kept, so the first match wins as in erp_message_for. Fragments are lowercased
    // here because t is lowercase: "SQLSTATE 23505:" becomes a test for 'sqlstate 23505:'. strpos
    // compares literally, so an underscore or percent sign is no wildcard.
    for (const ErpMessageRule *r = erp_message_rules; r->fragment; ++r) {
        std::string frag = r->fragment;
        for (char &c : frag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        body += "  IF strpos(t, " + sqlLiteral(frag) + ") > 0 THEN RETURN " + sqlLiteral(r->message) + "; END IF;\n";
    }
    body += "  RETURN p_texto;\nEND\n$fn$";
    return body;
}

// Run in this order after the tables exist, since PostgreSQL checks the bodies of SQL-language
// functions on creation. The current company is a session setting where an empty string stands for
// NULL. The routines that touch pending inconsistencies first call pendentes, which makes the
// temporary table if needed. grava copies the pending rows without removing them; zera removes
// them, so two calls of grava without it insert the rows twice.
const char *const kPgRoutines[] = {
    // the user's company grants; the login name, not a role set afterwards
    R"(CREATE FUNCTION kelmo.permissao_empresa(p_empresa double precision) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $fn$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kelmo.usuario_empresa ue
                            WHERE upper(ue.usuario) = upper(session_user)
                              AND ue.codigo_empresa = p_empresa)
              THEN 1 ELSE 0 END
$fn$)",
    R"(CREATE FUNCTION kelmo.pkg_kelmo_set_empresa(p_empresa double precision) RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  PERFORM set_config('kelmo.empresa', coalesce(p_empresa::text, ''), false);
  RETURN 0;
END
$fn$)",
    R"(CREATE FUNCTION kelmo.pkg_kelmo_get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $fn$
  SELECT CAST(round(CAST(nullif(current_setting('kelmo.empresa', true), '') AS double precision))
              AS integer)
$fn$)",
    R"(CREATE FUNCTION kelmo.set_nls_parameters() RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  PERFORM set_config('DateStyle', 'ISO, DMY', false);
  RETURN 0;
END
$fn$)",
    // pending inconsistencies are session state, as a package's would be
    R"(CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil_pendentes() RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  CREATE TEMP TABLE IF NOT EXISTS erp_inconsistencia_pendente (
    ordem serial, codigo_empresa integer, data timestamp(0), chave integer,
    especie varchar(30), documento varchar(30), descricao_erro text);
  RETURN 0;
END
$fn$)",
    R"(CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil_adiciona_inconsistencia(
  p_empresa double precision, p_data timestamp, p_chave double precision,
  p_especie text, p_documento text, p_descricao text) RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  PERFORM kelmo_fis.pkg_inconsistencia_contabil_pendentes();
  INSERT INTO pg_temp.erp_inconsistencia_pendente
    (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_empresa, p_data, p_chave, p_especie, p_documento, p_descricao);
  RETURN 0;
END
$fn$)",
    R"(CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  PERFORM kelmo_fis.pkg_inconsistencia_contabil_pendentes();
  INSERT INTO kelmo_fis.inconsistencia_contabilizacao
    (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM pg_temp.erp_inconsistencia_pendente ORDER BY ordem;
  RETURN 0;
END
$fn$)",
    R"(CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS integer
LANGUAGE plpgsql AS $fn$
BEGIN
  PERFORM kelmo_fis.pkg_inconsistencia_contabil_pendentes();
  DELETE FROM pg_temp.erp_inconsistencia_pendente;
  RETURN 0;
END
$fn$)",
    R"(CREATE FUNCTION kelmo_fis.pkg_inconsistencia_contabil_erro_contabil(p_texto text)
RETURNS integer LANGUAGE plpgsql AS $fn$
BEGIN
  RAISE EXCEPTION 'CTB_ONLINE: %', coalesce(p_texto, 'inconsistência na contabilização');
END
$fn$)",
};

// Roles belong to the whole server: another session may be creating the
// same one at this moment.
void createRole(PGconn *conn, const std::string &role, const char *options)
{
    // PostgreSQL has no CREATE ROLE IF NOT EXISTS. The handler covers a role that appears between
    // the test and the creation, and keeps an enclosing transaction usable. The role name is
    // inserted unquoted, so it must be a plain lowercase identifier to match the lookup. An
    // existing role keeps its options.
    execPg(conn, "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = " + sqlLiteral(role) +
                     ") THEN CREATE ROLE " + role + " " + options +
                     "; END IF; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; "
                     "END $$");
}

} // namespace

const std::vector<std::string> &schemaNames()
{
    // Filled once, on the first call; the loop ends at the NULL that follows the last name.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int i = 0; const char *s = erp_sqlite_schema_names(i); ++i)
            v.emplace_back(s);
        return v;
    }();
    return names;
}

std::vector<std::string> schemaStatements(Engine engine)
{
    return translate(engine);
}

void createSchema(sqlite3 *db)
{
    execSqlite(db, "PRAGMA foreign_keys = OFF");
    try {
        for (const std::string &schema : schemaNames())
            for (const auto &[type, name] : sqliteObjects(db, schema))
                execSqlite(db, "DROP " + std::string(type == "view" ? "VIEW" : "TABLE") + " IF EXISTS " + schema + "." +
                                   name);
        execSqlite(db, "DROP VIEW IF EXISTS main.dual");
        // The drops above are already committed one by one; a failure from here on undoes only the
        // creation.
        execSqlite(db, "BEGIN");
        for (const std::string &st : schemaStatements(Engine::Sqlite))
            execSqlite(db, st);
        // Lets statements written with Oracle's one-row table dual run unchanged.
        execSqlite(db, "CREATE VIEW main.dual AS SELECT 'X' AS dummy");
        execSqlite(db, "COMMIT");
    } catch (...) {
        // Calls sqlite3_exec directly and ignores the result: ROLLBACK fails when the error came
        // before BEGIN, and that must not replace the exception being rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        throw;
    }
    execSqlite(db, "PRAGMA foreign_keys = ON");
}

namespace {

bool isForeignKey(const std::string &st)
{
    // Tests the prefix that translate gives its deferred keys. Any ALTER TABLE in the schema text
    // itself would count as a foreign key too.
    return st.rfind("ALTER TABLE ", 0) == 0;
}

} // namespace

// Kept apart so that rows can be loaded first in any order; PostgreSQL checks the existing rows as
// each key is added, and one violation undoes them all. The constraints are unnamed, so a second
// run on the same schema would add duplicates.
void addForeignKeys(PGconn *conn)
{
    execPg(conn, "BEGIN");
    try {
        for (const std::string &st : schemaStatements(Engine::PostgreSql))
            if (isForeignKey(st))
                execPg(conn, st);
        execPg(conn, "COMMIT");
    } catch (...) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
}

void createSchema(PGconn *conn)
{
    // Two separate transactions: if adding the keys fails, the new tables stay in place without
    // them.
    createSchemaWithoutForeignKeys(conn);
    addForeignKeys(conn);
}

void createSchemaWithoutForeignKeys(PGconn *conn)
{
    // Silences the notices of DROP IF EXISTS and CASCADE. Set outside the transaction, it lasts
    // for the rest of the session.
    execPg(conn, "SET client_min_messages = warning");
    // PostgreSQL's DDL is transactional, so any failure below brings the dropped schemas back with
    // their data.
    execPg(conn, "BEGIN");
    try {
        for (const std::string &schema : schemaNames())
            execPg(conn, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        execPg(conn, "DROP VIEW IF EXISTS public.dual");
        for (const std::string &schema : schemaNames())
            execPg(conn, "CREATE SCHEMA " + schema);
        for (const std::string &st : schemaStatements(Engine::PostgreSql))
            if (!isForeignKey(st))
                execPg(conn, st);
        execPg(conn, "CREATE VIEW public.dual AS SELECT CAST('X' AS varchar(1)) AS dummy");
        for (const char *fn : kPgRoutines)
            execPg(conn, fn);
        execPg(conn, pgSessionStartRoutine());
        execPg(conn, pgMensagemErro());
        // the role through which the ERP's users reach its objects
        createRole(conn, "kelmo_user", "NOLOGIN");
        // These grants reach only objects that exist at this moment, so they must follow the
        // tables, views and functions.
        for (const std::string &schema : schemaNames()) {
            execPg(conn, "GRANT USAGE ON SCHEMA " + schema + " TO kelmo_user");
            execPg(conn, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO kelmo_user");
            execPg(conn, "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA " + schema + " TO kelmo_user");
        }
        execPg(conn, "GRANT SELECT ON public.dual TO PUBLIC");
        execPg(conn, "COMMIT");
    } catch (...) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
}

void createDemoRoles(PGconn *conn)
{
    // When the variable is unset or empty, passwords are left as they are; otherwise each run sets
    // the same one for every role handled here.
    const char *pw = std::getenv("DED063_DEMO_PASSWORD");
    for (const DemoUser &u : demoUsers()) {
        if (std::strcmp(u.login, "POSTGRES") == 0)
            continue; // the server's own superuser
        std::string role;
        for (const char *p = u.login; *p; ++p)
            role += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        createRole(conn, role, "LOGIN");
        if (pw && *pw) {
            char *lit = PQescapeLiteral(conn, pw, std::strlen(pw));
            if (!lit)
                throw ErpError(PQerrorMessage(conn));
            // PQescapeLiteral supplies the surrounding quotes. Its buffer belongs to libpq and is
            // released once the text is copied.
            const std::string sql = "ALTER ROLE " + role + " PASSWORD " + std::string(lit);
            PQfreemem(lit);
            execPg(conn, sql);
        }
        execPg(conn, "DO $$ BEGIN GRANT kelmo_user TO " + role + "; EXCEPTION WHEN unique_violation THEN NULL; END $$");
    }
}

// Doubles single quotes, so d'agua becomes 'd''agua'. Backslashes pass unchanged, which suits
// SQLite and PostgreSQL with standard_conforming_strings on.
std::string sqlLiteral(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

} // namespace ded::erp
