// Connection and statements on both engines.
#include "DbFixture.h"

#include "db/Dialect.h"
#include "db/Kelmo.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/SqlText.h"
#include "erp_messages.h"

#include <QDir>

using namespace ded::db;
using ded::test::DbTest;

namespace {

// Exercises Query and Database on a connection that the fixture opened and the module only
// borrows: parameter parsing, typed binding and fetching, error reporting, and who closes what.
// SetUp attaches the handle and fills kelmo.evento with five rows that the tests count on. A test
// sets the text, then the parameters, then opens or executes, and the native connection serves to
// check the state independently of the module. The own login, where the module makes the
// connection itself, has its own fixture further down.
class QueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        attach();
        // Rows 2 and 3 are the first and last second of 30 November, rows 1 and 4 lie one second
        // outside it. Row 5 is null in all columns but the id.
        native->exec("INSERT INTO kelmo.evento (id, quando, valor, nome) VALUES "
                     "(1, '2026-11-29 23:59:59', 1.5, 'antes'),"
                     "(2, '2026-11-30 00:00:00', 2.25, 'primeiro instante'),"
                     "(3, '2026-11-30 23:59:59', 3, 'último segundo'),"
                     "(4, '2026-12-01 00:00:00', 4, 'depois'),"
                     "(5, NULL, NULL, NULL)");
    }
};

TEST_P(QueryTest, RepeatedNameTakesOneValueAndLiteralsCommentsAreNotParameters)
{
    Query q("DATA_BASE"); // alias compared without regard to case
    // The colons inside the quotes and inside both kinds of comment are plain text. The four
    // spellings of id are one parameter, listed in upper case.
    q.setSql(QStringList{"select id, ':nome' as lit /* :x */ from kelmo.evento -- :y",
                         "where (:ID = 0 or id = :id) and (:Id = 0 or id <= :iD)"});
    EXPECT_EQ(q.paramNames(), QStringList{"ID"});
    q.setFloat("id", 3);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInteger("ID"), 3);
    EXPECT_EQ(q.asString("lit"), ":nome");

    // The query is opened again without setting the text anew. With 0 the first half of both
    // conditions holds, so all five rows come back.
    q.setFloat("id", 0); // "0 means all" through the same name
    q.open();
    EXPECT_EQ(q.recordCount(), 5);
}

TEST_P(QueryTest, DatesAcrossMidnightCountTheWholeFinalDay)
{
    Query q;
    q.setSql("select id from kelmo.evento where quando between :ini and :fim order by id");
    q.setDate("ini", QDate(2026, 11, 30));
    // Both bounds of BETWEEN are included, so the upper one must be the end of the day. With
    // midnight of the 30th, row 3 at 23:59:59 would be lost; with midnight of the next day, row 4
    // would be counted.
    q.setDateTime("fim", finalDayEnd(QDate(2026, 11, 30)));
    q.open();
    std::vector<qint64> ids;
    for (; !q.eof(); q.next())
        ids.push_back(q.asInteger("id"));
    EXPECT_EQ(ids, (std::vector<qint64>{2, 3}));

    // The braces are not SQL of either engine. They mark an expression that the module writes in
    // the engine's own form, here the day of a timestamp.
    q.setSql("select count(*) n from kelmo.evento where {day(quando)} = :dia");
    q.setDate("dia", QDate(2026, 11, 30));
    q.open();
    EXPECT_EQ(q.asInteger("n"), 2);
}

TEST_P(QueryTest, FetchedValuesAreTyped)
{
    Query q;
    q.setSql("select id, quando, valor, nome from kelmo.evento where id in (2, 3, 5) order by id");
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.asDateTime("quando"), calendarDateTime(QDate(2026, 11, 30), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(q.asFloat("valor"), 2.25);
    // Both engines must deliver integers as the same 64-bit type, so that callers need not tell
    // them apart.
    EXPECT_EQ(q.value("id").typeId(), QMetaType::LongLong);
    q.next();
    EXPECT_EQ(q.asString("nome"), QString::fromUtf8("último segundo"));
    EXPECT_EQ(q.asDateTime("QUANDO"), calendarDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)));
    q.next();
    EXPECT_TRUE(q.isNull("quando"));
    EXPECT_FALSE(q.asDateTime("quando").isValid());
    // A null text reads as an empty string and a null date as an invalid one. Only isNull tells
    // null from empty.
    EXPECT_EQ(q.asString("nome"), "");
    // The third call of next leaves the last row. At the end, reading a value is an error and not
    // an empty result.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.value("id"), DbError);
    // The three rows have the positions 0 to 2, so 4 is out of range.
    EXPECT_THROW(q.moveTo(4), DbError);
    // Back on a real row, the next error can only come from the unknown column.
    q.moveTo(0);
    EXPECT_THROW(q.value("nao_existe"), DbError);
}

TEST_P(QueryTest, TypedBindingRoundTrip)
{
    // The 250 milliseconds must survive the round trip on both engines, and 12.125 is exact in
    // binary. The text has accents, a colon and quotes, which would break a statement put together
    // by hand.
    const QDateTime when(QDate(2026, 11, 15), QTime(8, 30, 0, 250));
    Query ins;
    ins.setSql("insert into kelmo.evento (id, quando, valor, nome) values (:id, :quando, :valor, :nome)");
    ins.setInteger("id", 10);
    ins.setDateTime("quando", when);
    ins.setFloat("valor", 12.125);
    ins.setText("nome", QString::fromUtf8("São João: 'x'"));
    ins.execSql();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // The prepared text is used a second time. nome is not set again and keeps its earlier value,
    // since a parameter without a value makes the statement throw.
    ins.setInteger("id", 11);
    ins.setNull("quando");
    ins.setNull("valor");
    ins.execSql();

    Query q;
    q.setSql("select id, quando, valor, nome from kelmo.evento where id >= :id order by id");
    q.setInteger("id", 10);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.asDateTime("quando"), when);
    EXPECT_DOUBLE_EQ(q.asFloat("valor"), 12.125);
    EXPECT_EQ(q.asString("nome"), QString::fromUtf8("São João: 'x'"));
    q.next();
    EXPECT_TRUE(q.isNull("quando"));
    EXPECT_TRUE(q.isNull("valor"));
}

TEST_P(QueryTest, ErrorsCarryTheEngineTextAndLeaveTheQueryClosed)
{
    Query q;
    q.setSql("select * from kelmo.tabela_inexistente");
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("tabela_inexistente", Qt::CaseInsensitive)) << e.what();
    }
    // A failed open must not leave the query half open with no rows behind it.
    EXPECT_FALSE(q.isOpen());

    q.setSql("select id from kelmo.evento where id = :id");
    EXPECT_THROW(q.open(), DbError); // no value for :id
    // Setting a name that the text does not contain is an error at once, so a misspelt parameter
    // does not go unnoticed.
    EXPECT_THROW(q.setFloat("outro", 1), DbError);
    EXPECT_THROW(Query("OutraBase").open(), DbError);
}

TEST_P(QueryTest, ClosingTheConnectionClosesItsQueries)
{
    Query a, b;
    a.setSql("select id from kelmo.evento");
    b.setSql("select nome from kelmo.evento");
    a.open();
    b.open();
    // Closing the datasets ends the open queries but keeps the connection, which is why one of
    // them can be opened again below.
    database->closeDatasets();
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
    EXPECT_TRUE(database->connected());
    a.open();
    // Query a outlives its connection here. The Database has to close the queries that still refer
    // to it, or a would be left with a dangling reference.
    database.reset(); // the connection goes away before the query
    EXPECT_FALSE(a.isOpen());
}

// The host owns the attached handle. Detaching, closing and destroying the Database are tried in
// turn, and after each the native connection must still answer with the five rows.
TEST_P(QueryTest, ForeignHandleIsNeverClosed)
{
    Query q;
    q.setSql("select count(*) n from kelmo.evento");
    q.open();
    database->detachHandle();
    EXPECT_FALSE(database->connected());
    EXPECT_EQ(native->scalar("select count(*) from kelmo.evento"), "5");

    attach();
    database->close();
    EXPECT_EQ(native->scalar("select count(*) from kelmo.evento"), "5");

    attach();
    database.reset(); // destroyed while attached
    EXPECT_EQ(native->scalar("select count(*) from kelmo.evento"), "5");
    if (native->engine() == Engine::PostgreSql) {
        EXPECT_EQ(PQstatus(native->pg()), CONNECTION_OK);
    }
}

TEST_P(QueryTest, ParameterListIsGuardedWhileAHandleIsAttached)
{
    // While a handle is attached the parameters cannot be replaced. They describe a session that
    // already exists.
    EXPECT_THROW(database->setParams({"LANGUAGE=2"}), DbError);
    database->detachHandle();
    database->setParams({"LANGUAGE=2", "User Name=fulano"});
    EXPECT_EQ(database->param("language"), "2");
    EXPECT_EQ(database->param("USER NAME"), "fulano");
    // A missing parameter gives a null string, which differs from one that is present but empty.
    EXPECT_TRUE(database->param("PASSWORD").isNull());
    attach();
    // Attaching again keeps the list that was set while detached.
    EXPECT_EQ(database->params().size(), 2);
}

TEST_P(QueryTest, AttachRejectsBadHandlesAndAliasesAreUnique)
{
    // Two separate checks: a known engine with a null pointer, then a usable pointer with an
    // engine number that does not exist.
    EXPECT_THROW(database->attachHandle(NativeHandle{ded::db::Engine::Sqlite, nullptr}), DbError);
    EXPECT_THROW(database->attachHandle(NativeHandle{ded::db::Engine(7), native->handle().native}), DbError);
    // Aliases are unique without regard to case. The failed second one must not displace the first
    // in the registry, as the next line checks.
    EXPECT_THROW(Database("data_BASE"), DbError);
    EXPECT_EQ(Database::find("DATA_BASE"), database.get());
}

// A failing statement carries the engine's own code and kind; the raw text the
// ERP's message function receives begins with that code, and the code alone
// picks the readable text (the engine's words are not needed).
TEST_P(QueryTest, FailuresCarryTheEnginesCode)
{
    const bool pg = GetParam() == Engine::PostgreSql;
    // SQLite wants the schema before the index name, PostgreSQL before the table name. The unique
    // index turns the insert of id 1 into a duplicate of the seeded row.
    native->exec(pg ? "CREATE UNIQUE INDEX evento_id ON kelmo.evento (id)"
                    : "CREATE UNIQUE INDEX kelmo.evento_id ON evento (id)");
    Query ins;
    ins.setSql("insert into kelmo.evento (id) values (1)");
    try {
        ins.execSql();
        FAIL() << "a duplicate key was accepted";
    } catch (const DbError &e) {
        // 23505 is the standard state for a unique violation. SQLite reports a primary and an
        // extended result code: 19 for a constraint, 2067 for a unique one.
        const QString code = pg ? QStringLiteral("SQLSTATE 23505") : QStringLiteral("SQLITE 19/2067");
        EXPECT_EQ(e.kind(), ded::ErrorKind::Database);
        EXPECT_EQ(e.nativeCode(), code);
        // The raw text is the code, a colon with a space, and then the engine's message at the
        // end.
        EXPECT_TRUE(e.rawText().startsWith(code + QStringLiteral(": "))) << e.rawText().toStdString();
        EXPECT_TRUE(e.rawText().endsWith(e.message()));
        // The same code with the server's words in another language.
        const QByteArray translated = (code + QStringLiteral(": llave duplicada viola restricción")).toUtf8();
        const char *readable = erp_message_for(translated.constData());
        ASSERT_NE(readable, nullptr);
        EXPECT_NE(std::string(readable).find("Registro duplicado"), std::string::npos);
    }
    Query bad;
    bad.setSql("select nada from kelmo.nao_existe");
    try {
        bad.open();
        FAIL() << "a missing table was not reported";
    } catch (const DbError &e) {
        // 42P01 is PostgreSQL's state for an undefined table. SQLite has only its general error 1,
        // so the primary and the extended code are equal.
        EXPECT_EQ(e.nativeCode(), pg ? QStringLiteral("SQLSTATE 42P01") : QStringLiteral("SQLITE 1/1"));
    }
}

// A session the server ends is told apart from a failing statement.
TEST_P(QueryTest, AnEndedSessionIsAConnectionLoss)
{
    if (GetParam() != Engine::PostgreSql)
        GTEST_SKIP() << "a SQLite file has no server to end the session";
    Query q;
    // The statement ends the very session that runs it, so the client loses the connection while
    // it waits for the answer. The error kind must say so, because a caller cannot go on with this
    // connection as it could after a bad statement.
    q.setSql("select pg_terminate_backend(pg_backend_pid())");
    try {
        q.open();
        FAIL() << "the ended session was not reported";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ded::ErrorKind::ConnectionLost) << e.rawText().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryTest, ded::test::bothEngines(), ded::test::engineName);

// --- own login ------------------------------------------------------------

class OwnLoginTest : public DbTest {
protected:
    // isNull and not isEmpty decides about the password line, so an empty password can still be
    // passed on. SQLite has no login of its own, hence the explicit user name.
    QStringList loginParams(const QString &password = QString()) const
    {
        QStringList p;
        if (GetParam() == Engine::Sqlite)
            p << "ENGINE=SQLITE"
              << "SERVER NAME=" + native->sqlitePath() << "USER NAME=OPERADOR";
        else
            p << "ENGINE=POSTGRESQL"
              << "SERVER NAME=" + native->where();
        if (!password.isNull())
            p << "PASSWORD=" + password;
        return p;
    }
};

TEST_P(OwnLoginTest, FirstQueryLogsInAndRunsTheHook)
{
    database->setParams(loginParams() << "DEFAULT COMPANY=7");
    // The hook runs as part of the login, before the query that caused it gets its rows. It is
    // what makes DEFAULT COMPANY=7 visible to EmpresaAtual below.
    database->setAfterConnect([](Database &d) { runAfterConnect(d, rolePasswordSetting(d)); });
    // Setting parameters and hook opens nothing. The connection is made only when the first query
    // needs it.
    EXPECT_FALSE(database->connected());
    EXPECT_EQ(EmpresaAtual(), 7);
    EXPECT_TRUE(database->connected());
    EXPECT_FALSE(database->hasForeignHandle());
    if (GetParam() == Engine::PostgreSql) {
        EXPECT_EQ(UsuarioBanco(), "POSTGRES"); // the login, not the role, in the ERP's case
        Query q;
        // The hook has switched the role, so current_user differs from the login name that
        // UsuarioBanco reports.
        q.setSql("select current_user r from dual");
        q.open();
        EXPECT_EQ(q.asString("r"), "kelmo_user");
    } else {
        EXPECT_EQ(UsuarioBanco(), "OPERADOR");
    }
}

TEST_P(OwnLoginTest, DefaultCompanyIsOneWhenMissingOrNotANumber)
{
    for (const QString &line : {QString(), QString("DEFAULT COMPANY=abc")}) {
        // The connection of the previous round has to go first: the default company is set by the
        // hook, which runs only at a login.
        database->close();
        QStringList p = loginParams();
        if (!line.isEmpty())
            p << line;
        database->setParams(p);
        database->setAfterConnect([](Database &d) { runAfterConnect(d, QString()); });
        EXPECT_EQ(EmpresaAtual(), 1) << line.toStdString();
    }
}

TEST_P(OwnLoginTest, FailingHookLeavesNoConnectionAndTheQueryUnopened)
{
    database->setParams(loginParams());
    int calls = 0;
    database->setAfterConnect([&](Database &d) {
        ++calls;
        // This query runs on the alias whose login is still in progress, so it must use the new
        // connection and not start another login.
        Query q(d.alias());
        q.setSql("{call KELMO.ROTINA_INEXISTENTE}");
        q.execSql();
    });
    Query q;
    q.setSql("select 1 um from dual");
    EXPECT_THROW(q.open(), DbError);
    EXPECT_FALSE(q.isOpen());
    // The login itself worked, but a session whose hook failed is not set up, so it must be closed
    // again.
    EXPECT_FALSE(database->connected());
    EXPECT_THROW(q.open(), DbError);
    // Two opens give two calls. A failed attempt is not remembered, and the next query tries the
    // whole login anew.
    EXPECT_EQ(calls, 2);
}

TEST_P(OwnLoginTest, FailedLoginNeverShowsThePassword)
{
    const QString secret = "Segredo_9XQ2";
    QStringList p;
    if (GetParam() == Engine::Sqlite)
        p << "ENGINE=SQLITE"
          << "SERVER NAME=" + QDir(native->sqlitePath()).filePath("nada/x.db");
    else
        p << "ENGINE=POSTGRESQL"
          << "SERVER NAME=" + QString::fromStdString(ded::test::pgConninfo()) +
                 " dbname=banco_inexistente password=" + secret;
    p << "USER NAME=postgres"
      << "PASSWORD=" + secret;
    database->setParams(p);
    try {
        // Any function that sends a query starts the login, so no explicit connect is needed.
        UsuarioBanco();
        FAIL() << "login did not fail";
    } catch (const DbError &e) {
        // Hiding the password must not be done by dropping the message altogether.
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(secret)) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnLoginTest, ded::test::bothEngines(), ded::test::engineName);

} // namespace
