// The work tables private to a database session: two sessions at once on
// one database, interleaved, each sees and deletes only its own rows.
#include "DbFixture.h"

#include "db/Kelmo.h"
#include "db/Query.h"

using namespace ded::db;

namespace {

// Opens two native sessions on one database and puts a Database on each, then interleaves writes,
// reads and deletes to show that the work tables keep the sessions' rows apart. Session A has the
// alias that the module's functions work on, so InsereClausulaIn, LimpaClausulaIn and
// SincronizaSessao act on A. Session B is reached with the static helpers, which build a Query
// from the alias of the Database they are given. TearDown releases everything in the reverse
// order.
class SessionTables : public testing::TestWithParam<ded::db::Engine> {
protected:
    void SetUp() override
    {
        DED_REQUIRE_ENGINE(GetParam());
        erp = std::make_unique<ded::test::ErpTestDb>(GetParam());
        // Two sessions of the same login at once (SQLite: two users).
        const bool lite = GetParam() == Engine::Sqlite;
        connA = erp->connect(lite ? QStringLiteral("KELMO") : QString());
        connB = erp->connect(lite ? QStringLiteral("OPERADOR") : QString());
        // Aliases must be unique, so the second session needs a name of its own. Only the first is
        // found by functions that take no Database.
        a = std::make_unique<Database>(QStringLiteral("Data_Base"));
        b = std::make_unique<Database>(QStringLiteral("Outra_Sessao"));
        a->attachHandle(connA->dbHandle());
        b->attachHandle(connB->dbHandle());
    }
    void TearDown() override
    {
        // The Database objects borrow the handles of the native connections, so they go first. The
        // test database goes last, when no connection uses it.
        a.reset();
        b.reset();
        connA.reset();
        connB.reset();
        erp.reset();
    }

    // The module's statements, on one session.
    static void run(Database &db, const QString &sql, const QVariantMap &ints = {})
    {
        Query q(db.alias());
        q.setSql(sql);
        for (auto it = ints.begin(); it != ints.end(); ++it)
            q.setInteger(it.key(), it.value().toLongLong());
        q.execSql();
    }
    static QStringList column(Database &db, const QString &sql)
    {
        Query q(db.alias());
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.asString(q.fieldName(0));
        return out;
    }
    static QStringList inList(Database &db, int key)
    {
        Query q(db.alias());
        q.setSql("SELECT NUMERO FROM KELMO.CLAUSULA_IN WHERE CHAVE = :Chave ORDER BY NUMERO");
        q.setInteger("Chave", key);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.asString("NUMERO");
        return out;
    }
    // Does for a given session what InsereClausulaIn does for A. The number is bound as text and
    // converted by the database.
    static void insertIn(Database &db, int key, double value)
    {
        Query q(db.alias());
        q.setSql(QStringList{"INSERT INTO KELMO.CLAUSULA_IN ( CHAVE , NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"});
        q.setInteger("CHAVE", key);
        q.setText("DADOS", QString::number(value));
        q.execSql();
    }

    std::unique_ptr<ded::test::ErpTestDb> erp;
    std::unique_ptr<ded::erp::NativeConnection> connA, connB;
    std::unique_ptr<Database> a, b;
};

TEST_P(SessionTables, InListsOfTwoSessionsStayApart)
{
    InsereClausulaIn(1, 10.0); // session A, through Data_Base
    insertIn(*b, 1, 20);
    insertIn(*b, 2, 21);
    InsereClausulaIn(1, 11.0);
    // The same key 1 is used in both sessions, and A's second insert comes after those of B. With
    // a common table both lists would hold 10, 11 and 20.
    EXPECT_EQ(inList(*a, 1), (QStringList{"10", "11"}));
    EXPECT_EQ(inList(*b, 1), (QStringList{"20"}));

    // B empties its key 1: A's list of the same key is untouched.
    run(*b, "DELETE FROM KELMO.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 1}});
    EXPECT_EQ(inList(*b, 1), QStringList());
    EXPECT_EQ(inList(*a, 1), (QStringList{"10", "11"}));
    LimpaClausulaIn(1);
    EXPECT_EQ(inList(*a, 1), QStringList());
    // Clearing key 1 in A reaches neither B's session nor its key 2.
    EXPECT_EQ(inList(*b, 2), (QStringList{"21"}));

    // A statement of the production map's kind reads the session's own list.
    InsereClausulaIn(3, 21.0);
    // The value 21 exists in both sessions, but under key 3 only in A; B has it under key 2. The
    // same statement therefore counts 1 here and 0 below.
    EXPECT_EQ(column(*a, "SELECT COUNT(*) FROM dual WHERE 21 IN "
                         "(SELECT NUMERO FROM KELMO.CLAUSULA_IN WHERE CHAVE = 3)"),
              QStringList{"1"});
    EXPECT_EQ(column(*b, "SELECT COUNT(*) FROM dual WHERE 21 IN "
                         "(SELECT NUMERO FROM KELMO.CLAUSULA_IN WHERE CHAVE = 3)"),
              QStringList{"0"});
}

TEST_P(SessionTables, SessionRowsOfTheHostReachOnlyItsOwnSession)
{
    // Each host leaves its parameters in its own session, then the module
    // reads and deletes them through that session.
    ded::erp::leaveSessionParams(*connA, {{"LANGUAGE", "2"}, {"USER NAME", "KELMO"}});
    ded::erp::leaveSessionParams(*connB, {{"LANGUAGE", "3"}});
    EXPECT_EQ(SincronizaSessao(), "LANGUAGE=2\nUSER NAME=KELMO");
    // The first call deleted A's parameters after reading them, so a second one finds nothing.
    EXPECT_EQ(SincronizaSessao(), "");
    // B's row is still there, neither returned by A's call nor removed by its delete.
    EXPECT_EQ(column(*b, "select c_value from kelmo.kelmo_session where name like '*BDE*%'"), QStringList{"3"});
}

TEST_P(SessionTables, StockWorkTableOfTwoSessionsStaysApart)
{
    const QString insert =
        QStringLiteral(" INSERT INTO KELMO_VEN.MAPA_SIF_DED063_TMP(DATA,ID_CATEGORIA_SIF,DESCRICAO,    "
                       "CODIGO_INSPECAO,DESCRICAO_SIF,COMESTIVEL,PESO)  VALUES (:DATA, :ID_CATEGORIA, :DESCRICAO, "
                       ":CODIGO_INSP, :DESC_SIF, :COMESTIVEL, :PESO)");
    auto add = [&](Database &db, double peso) {
        Query q(db.alias());
        q.setSql(insert);
        q.setDate("DATA", QDate(2026, 11, 30));
        q.setFloat("ID_CATEGORIA", 1);
        q.setText("DESCRICAO", "BOVINOS");
        q.setFloat("CODIGO_INSP", 7);
        q.setText("DESC_SIF", "CARNE");
        q.setText("COMESTIVEL", "SIM");
        q.setFloat("PESO", peso);
        q.execSql();
    };
    const QString sum = "SELECT SUM(PESO) FROM KELMO_VEN.MAPA_SIF_DED063_TMP";
    add(*a, 100);
    // The delete has no condition and relies on the table being private to the session. It must
    // not touch the 100 that A has already written.
    run(*b, " DELETE FROM KELMO_VEN.MAPA_SIF_DED063_TMP "); // B starts its run
    add(*b, -150);
    add(*a, 5);
    // 100 + 5 = 105. In a common table the delete would have removed the 100, and both sums would
    // be -150 + 5 = -145.
    EXPECT_EQ(column(*a, sum), QStringList{"105"});
    EXPECT_EQ(column(*b, sum), QStringList{"-150"});
    run(*a, " DELETE FROM KELMO_VEN.MAPA_SIF_DED063_TMP ");
    EXPECT_EQ(column(*b, sum), QStringList{"-150"});
}

TEST_P(SessionTables, RowsEndWithTheirSession)
{
    InsereClausulaIn(5, 1.0);
    ded::erp::leaveSessionParams(*connA, {{"LANGUAGE", "2"}});
    // The handle is given back before its connection ends, so the Database does not keep a pointer
    // to a closed session.
    a->detachHandle();
    connA.reset(); // the session ends
    // A new session on the same database. If the rows were merely filtered by key or user, they
    // could turn up again here.
    const auto again = erp->connect();
    a->attachHandle(again->dbHandle());
    EXPECT_EQ(inList(*a, 5), QStringList());
    EXPECT_EQ(SincronizaSessao(), "");
    // The new connection is local to this test and ends before TearDown, so the Database has to
    // let go of its handle now.
    a->detachHandle();
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionTables, ded::test::bothEngines(), ded::test::engineName);

} // namespace
