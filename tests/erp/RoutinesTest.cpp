// The ERP routines on both engines, over the demo database.
#include "ErpFixture.h"
#include "PgEnv.h"
#include "erp_messages.h"

#include <gtest/gtest.h>

namespace ded::erp::test {
namespace {

// Runs each test once per engine. Tests in one process share that engine's demo database, so a
// test that changes stored rows has to put them back or clear them before it counts.
class Routines : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Placed in SetUp so that the requirement is checked before a test body asks for the
        // PostgreSQL demo; SQLite runs do not depend on a server.
        if (GetParam() == Engine::PostgreSql)
            DED_REQUIRE_PG();
    }
    // Picks the database lazily: the demo of an engine is created by the first test that asks for
    // it.
    DemoDb &demo() { return GetParam() == Engine::Sqlite ? DemoDb::sqlite() : DemoDb::postgres(); }
};

TEST_P(Routines, CompanyPermissionFollowsTheUsersGrants)
{
    struct Case {
        const char *user;
        int company;
        const char *expected;
    };
    // OPERADOR has companies 1 and 3 but not 2, CONSULTA lacks company 1, and the unknown company
    // 99 is refused even to KELMO with "0", not with NULL.
    const Case cases[] = {
        {"KELMO", 1, "1"},    {"KELMO", 4, "1"},    {"OPERADOR", 1, "1"}, {"OPERADOR", 3, "1"},
        {"OPERADOR", 2, "0"}, {"CONSULTA", 1, "0"}, {"KELMO", 99, "0"},
    };
    for (const Case &c : cases) {
        // The user is fixed when the connection opens, so each case needs a connection of its own.
        auto conn = demo().connect(c.user);
        ASSERT_TRUE(conn);
        // call builds the engine's spelling, for company 2 "SELECT kelmo_permissao_empresa(2)" on
        // SQLite and "SELECT kelmo.permissao_empresa(2)" on PostgreSQL. scalar returns text, hence
        // the comparison with "1" and "0".
        EXPECT_EQ(conn->scalar(conn->call("KELMO.PERMISSAO_EMPRESA", std::to_string(c.company))), c.expected)
            << c.user << " / " << c.company;
    }
    auto conn = demo().connect("OPERADOR");
    // A NULL company must give a plain refusal. If the routine passed the NULL through, scalar
    // would return nullopt and the comparison would fail.
    EXPECT_EQ(conn->scalar(conn->call("KELMO.PERMISSAO_EMPRESA", "NULL")), "0");
    // a code bound as floating point, as the module binds it
    EXPECT_EQ(conn->scalar(conn->call("KELMO.PERMISSAO_EMPRESA", "CAST(1.0 AS DOUBLE PRECISION)")), "1");
}

// A grant given or taken, by this session or another one, counts at once,
// also after the answer was asked for before.
TEST_P(Routines, CompanyPermissionSeesGrantChangesAtOnce)
{
    // Two sessions stay open for the whole test: op asks, and both take turns in changing the
    // grant, so an answer remembered by op's session would show up as stale.
    auto op = demo().connect("OPERADOR");
    auto admin = demo().connect();
    const std::string ask = op->call("KELMO.PERMISSAO_EMPRESA", "2");
    const std::string grant = "INSERT INTO kelmo.usuario_empresa (usuario, codigo_empresa) VALUES ('OPERADOR', 2)";
    const std::string revoke = "DELETE FROM kelmo.usuario_empresa WHERE usuario = 'OPERADOR' AND codigo_empresa = 2";
    // The first question is asked before any change, which gives the routine the chance to keep an
    // answer. The sequence then runs 0, 1, 0, 1, 0 and ends without the grant, as the permission
    // test above expects of OPERADOR and company 2.
    EXPECT_EQ(op->scalar(ask), "0");
    admin->exec(grant);
    EXPECT_EQ(op->scalar(ask), "1") << "granted by another session";
    op->exec(revoke);
    EXPECT_EQ(op->scalar(ask), "0") << "revoked by the same session";
    op->exec(grant);
    EXPECT_EQ(op->scalar(ask), "1") << "granted by the same session";
    admin->exec(revoke);
    EXPECT_EQ(op->scalar(ask), "0") << "revoked by another session";
}

// The current company is state of the connection: a sets 2, b sets 3, and each must go on reading
// its own value.
TEST_P(Routines, CurrentCompanyBelongsToOneConnection)
{
    auto a = demo().connect();
    auto b = demo().connect();
    const std::string get = a->call("KELMO.PKG_KELMO.GET_EMPRESA");
    // Before the first SET_EMPRESA the answer is NULL, not 0.
    EXPECT_EQ(a->scalar(get), std::nullopt);
    EXPECT_EQ(a->scalar(a->call("KELMO.PKG_KELMO.SET_EMPRESA", "2")), "0");
    EXPECT_EQ(a->scalar(get), "2");
    EXPECT_EQ(b->scalar(get), std::nullopt);
    // The company arrives as floating point here, yet must read back as "3" and not as "3.0".
    b->exec(b->call("KELMO.PKG_KELMO.SET_EMPRESA", "CAST(3 AS DOUBLE PRECISION)"));
    EXPECT_EQ(a->scalar(get), "2");
    EXPECT_EQ(b->scalar(get), "3");
    // the logo statement of the module reads the company through the routine
    EXPECT_EQ(a->scalar("SELECT COUNT(*) FROM kelmo_fis.empresa WHERE codigo_empresa = " +
                        a->routine("KELMO.PKG_KELMO.GET_EMPRESA") + "()"),
              "1");
    EXPECT_EQ(a->scalar(a->call("KELMO.SET_NLS_PARAMETERS")), "0");
}

// Provokes real violations and passes the engine's own text to the message routine, so a change in
// the wording of either side is noticed.
TEST_P(Routines, ErrorMessagesOfRealConstraintViolations)
{
    auto conn = demo().connect();
    const bool pg = GetParam() == Engine::PostgreSql;
    struct Case {
        const char *what;
        std::string sql;
        const char *fragment; // of the readable message
    };
    // Each statement breaks one rule, and because it fails it leaves no row behind. PostgreSQL's
    // text tells a missing parent from a parent still in use; SQLite reports both with the same
    // words, so there the expected message is the general one.
    const Case cases[] = {
        {"unique", "INSERT INTO kelmo_fis.pais (id_pais, descricao) VALUES (1058, 'Brasil')", "Registro duplicado"},
        {"not null", "INSERT INTO kelmo_fis.pais (id_pais, descricao) VALUES (9999, NULL)", "Campo obrigatório"},
        {"foreign key", "INSERT INTO kelmo_pec.gta (id_gta, id_lote_abate, numero_gta) VALUES (99999, 99999, 1)",
         pg ? "não existe no cadastro" : "Violação de integridade"},
        {"referenced row", "DELETE FROM kelmo_pec.lote_abate WHERE id_lote_abate = 1",
         pg ? "usado por outros registros" : "Violação de integridade"},
    };
    for (const Case &c : cases) {
        // tryExec is used because the error is wanted; exec would fail the test on it. The check
        // that follows guards the dereference of raw.
        const auto raw = conn->tryExec(c.sql);
        ASSERT_TRUE(raw) << c.what << " did not fail";
        // sqlLiteral turns the error text into an SQL literal, since such texts can contain quotes
        // of their own.
        const auto shown = conn->scalar(conn->call("kelmo.pkg_erro.mensagem_erro", sqlLiteral(*raw)));
        ASSERT_TRUE(shown) << c.what;
        EXPECT_NE(shown->find(c.fragment), std::string::npos) << c.what << ": " << *raw << " -> " << *shown;
    }
    // A text that matches no rule must come back unchanged, line break included.
    const std::string other = "ORA-20999: saldo insuficiente\nlinha 2";
    EXPECT_EQ(conn->scalar(conn->call("kelmo.pkg_erro.mensagem_erro", sqlLiteral(other))), other);
    // The routine reads the module's code in front of a text in another language.
    const std::string coded = pg ? "SQLSTATE 23505: llave duplicada viola restricción de unicidad"
                                 : "SQLITE 19/2067: restrição UNIQUE falhou";
    const auto fromCode = conn->scalar(conn->call("kelmo.pkg_erro.mensagem_erro", sqlLiteral(coded)));
    ASSERT_TRUE(fromCode);
    EXPECT_NE(fromCode->find("Registro duplicado"), std::string::npos) << *fromCode;
    // NULL in gives NULL out, not an empty text.
    EXPECT_EQ(conn->scalar(conn->call("kelmo.pkg_erro.mensagem_erro", "NULL")), std::nullopt);
}

// Entries pass through two stages: adiciona_inconsistencia keeps them pending in the session, and
// grava_inconsistencia writes them to the table. Counting the table after each call shows which
// stage the rows are in.
TEST_P(Routines, InconsistenciesAreRecordedFromTheSessionAndReset)
{
    auto a = demo().connect();
    auto b = demo().connect();
    const std::string table = "kelmo_fis.inconsistencia_contabilizacao";
    // The table is shared with other tests on this database, so it is emptied before anything is
    // counted.
    a->exec("DELETE FROM " + table);
    // Only the routine's name, because the arguments differ between the two calls below; grava and
    // zera are complete SELECT statements.
    const std::string add = a->routine("KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA_INCONSISTENCIA");
    const std::string grava = a->call("KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    const std::string zera = a->call("KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
    a->exec("SELECT " + add +
            "(1, '2026-11-05 10:00:00', 501, 'NF-E', '12345', 'Conta contábil "
            "não informada')");
    a->exec("SELECT " + add + "(1, '2026-11-06 00:00:00', 502, 'CT-E', '777', 'Centro de custo')");
    EXPECT_EQ(a->count(table), 0) << "nothing is recorded before grava_inconsistencia";

    // If pending entries were common to the sessions, this call would write the two rows of a.
    b->exec(grava); // another session has nothing pending
    EXPECT_EQ(a->count(table), 0);

    // The routine returns "0" although it writes two rows: the result is not a row count.
    EXPECT_EQ(a->scalar(grava), "0");
    EXPECT_EQ(a->count(table), 2);
    EXPECT_EQ(a->scalar("SELECT documento FROM " + table + " WHERE chave = 502"), "777");
    const auto day = a->scalar("SELECT data FROM " + table + " WHERE chave = 501");
    ASSERT_TRUE(day);
    // Only the 19 characters of date and time are compared, so anything an engine appends after
    // the seconds does not matter.
    EXPECT_EQ(day->substr(0, 19), "2026-11-05 10:00:00");

    EXPECT_EQ(a->scalar(zera), "0");
    // Emptied between the reset and the second grava, so a count above 0 could only come from
    // entries written afresh.
    a->exec("DELETE FROM " + table);
    a->exec(grava);
    EXPECT_EQ(a->count(table), 0) << "zera_inconsistencia forgets what was pending";
}

TEST_P(Routines, AccountingFailureCarriesTheOnlineAccountingMarker)
{
    auto conn = demo().connect();
    // The routine reports by raising an error, so the call has to fail and the marker is looked
    // for in the engine's error text.
    const auto err =
        conn->tryExec(conn->call("KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ERRO_CONTABIL", "'lançamento sem conta'"));
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("CTB_ONLINE"), std::string::npos) << *err;
}

INSTANTIATE_TEST_SUITE_P(Engines, Routines, ded::test::bothEngines(), engineName);

// Calls the mapping function directly, without a database, so it can cover errors that are hard to
// provoke, such as a lost connection or a deadlock.
TEST(ErpMessages, RawTextsOfEachEngineMapToReadableMessages)
{
    struct Case {
        const char *raw;
        const char *fragment; // nullptr: no readable message, the raw text is shown
    };
    // Rows with a code carry text in another language, so only the code can lead to the message.
    // In "5/517" the second number is 5 + 2 * 256, an extended form of primary code 5, and is
    // treated like it. In "19/19" the extended part adds nothing, so no message may be chosen.
    const Case cases[] = {
        {"UNIQUE constraint failed: pais.id_pais", "Registro duplicado"},
        {"ERROR:  duplicate key value violates unique constraint \"pais_pkey\"", "Registro duplicado"},
        {"ORA-00001: unique constraint (KELMO.PK_PAIS) violated", "Registro duplicado"},
        {"NOT NULL constraint failed: pais.descricao", "Campo obrigatório"},
        {"ERROR:  null value in column \"descricao\" of relation \"pais\" violates not-null "
         "constraint",
         "Campo obrigatório"},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated "
         "abnormally",
         "conexão com o banco de dados foi perdida"},
        {"no connection to the server\n", "conexão com o banco de dados foi perdida"},
        {"FATAL:  terminating connection due to administrator command", "conexão com o banco de dados foi perdida"},
        {"ORA-03113: end-of-file on communication channel", "conexão com o banco de dados foi perdida"},
        {"database is locked", "bloqueado"},
        {"ERROR:  deadlock detected", "bloqueado"},
        {"ERROR:  permission denied for table empresa", "sem permissão"},
        {"unique CONSTRAINT FAILED: x", "Registro duplicado"}, // case does not matter
        // The engine's code decides, whatever language the server speaks.
        {"SQLSTATE 23505: llave duplicada viola restricción de unicidad \"pais_pkey\"", "Registro duplicado"},
        {"SQLSTATE 23503: inserção ou atualização em tabela \"gta\" viola restrição de chave estrangeira",
         "Violação de integridade"},
        {"SQLSTATE 23502: o valor nulo na coluna \"descricao\" viola a restrição não-nula", "Campo obrigatório"},
        {"SQLSTATE 23514: nova linha viola restrição de verificação", "Valor não permitido"},
        {"SQLSTATE 57P01: terminando conexão por causa de comando do administrador",
         "conexão com o banco de dados foi perdida"},
        {"SQLSTATE 08006: conexão perdida", "conexão com o banco de dados foi perdida"},
        {"SQLSTATE 40P01: impasse detectado", "bloqueado"},
        {"SQLSTATE 42501: permissão negada para tabela empresa", "sem permissão"},
        {"SQLITE 19/2067: restrição UNIQUE falhou: pais.id_pais", "Registro duplicado"},
        {"SQLITE 19/1299: restrição NOT NULL falhou", "Campo obrigatório"},
        {"SQLITE 5/5: banco ocupado", "bloqueado"},
        {"SQLITE 5/517: ocupado (instantâneo)", "bloqueado"}, // an extended code by its primary
        {"SQLITE 10/266: erro de leitura", "Não foi possível acessar"},
        {"SQLITE 19/19: restrição falhou", nullptr}, // which constraint: not said
        // A code without a rule is no other code's text.
        {"SQLSTATE 22003: valor fora do intervalo para o tipo integer", nullptr},
        {"Nenhuma informação encontrada", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const char *msg = erp_message_for(c.raw);
        if (!c.fragment)
            EXPECT_EQ(msg, nullptr) << c.raw;
        else {
            // Building a std::string from a null pointer is undefined, so a missing message has to
            // end the test here.
            ASSERT_NE(msg, nullptr) << c.raw;
            EXPECT_NE(std::string(msg).find(c.fragment), std::string::npos) << c.raw;
        }
    }
}

} // namespace
} // namespace ded::erp::test
