// Connections: the per-engine setup hook, adopting a host's SQLite handle
// without replacing its functions, and PostgreSQL connection failures that
// neither show a secret nor hang.
#include "DbFixture.h"

#include "db/ConnectionSetup.h"
#include "db/Kelmo.h"
#include "db/PgConnect.h"
#include "db/Query.h"
#include "db/Session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ded::db;

namespace {

// --- setup hook -----------------------------------------------------------

struct Seen {
    Engine engine;
    void *native;
    Origin origin;
    QString user;
};

class SetupHookTest : public testing::Test {
protected:
    void TearDown() override { ded::erp::installConnectionSetup(); }
};

TEST_F(SetupHookTest, RunsOnAdoptedAndOwnConnectionsAndCanRefuseThem)
{
    ded::test::ErpTestDb erp(Engine::Sqlite);
    const auto conn = erp.connect();
    std::vector<Seen> seen;
    bool refuse = false;
    setConnectionSetupHook(Engine::Sqlite, [&](const ConnectionSetup &s) {
        seen.push_back({s.engine, s.native, s.origin, s.user});
        if (refuse)
            throw DbError("recusada");
    });

    Database database(QString::fromLatin1(kDataBase));
    database.attachHandle(conn->dbHandle());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].origin, Origin::Adopted);
    EXPECT_EQ(seen[0].native, conn->handle().native);
    EXPECT_TRUE(seen[0].user.isEmpty());

    database.close();
    database.setParams({"ENGINE=SQLITE", "SERVER NAME=" + erp.where(), "USER NAME=operador"});
    database.ensureConnected();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].origin, Origin::Own);
    EXPECT_EQ(seen[1].user, "operador");
    EXPECT_NE(seen[1].native, conn->handle().native);

    // A refused connection is not kept, adopted or own.
    refuse = true;
    database.close();
    EXPECT_THROW(database.attachHandle(conn->dbHandle()), DbError);
    EXPECT_FALSE(database.connected());
    EXPECT_THROW(database.ensureConnected(), DbError);
    EXPECT_FALSE(database.connected());
}

// The host registered functions of its own on its connection before handing
// it over: the module uses them and adds only what is missing.
TEST_F(SetupHookTest, AdoptedSqliteKeepsTheHostsFunctions)
{
    ded::test::ErpTestDb erp(Engine::Sqlite);
    sqlite3 *host = nullptr;
    ASSERT_EQ(sqlite3_open(erp.where().toUtf8().constData(), &host), SQLITE_OK);
    auto hostUser = [](sqlite3_context *ctx, int, sqlite3_value **) {
        sqlite3_result_text(ctx, "anfitriao", -1, SQLITE_STATIC);
    };
    ASSERT_EQ(
        sqlite3_create_function_v2(host, "kelmo_user", 0, SQLITE_UTF8, nullptr, hostUser, nullptr, nullptr, nullptr),
        SQLITE_OK);
    {
        Database database(QString::fromLatin1(kDataBase));
        database.attachHandle({Engine::Sqlite, host});
        EXPECT_EQ(UsuarioBanco(), "ANFITRIAO"); // the host's function, in the ERP's case
        setEmpresa(4);                          // a routine the host lacked
        EXPECT_EQ(EmpresaAtual(), 4);
        InsereClausulaIn(1, 2.0); // the session's work tables exist
    }
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(host, "SELECT kelmo_user()", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "anfitriao");
    sqlite3_finalize(st);
    sqlite3_close(host);
}

// --- PostgreSQL connection failures --------------------------------------

// Each connection text holds the secret "Secret"; whatever libpq says, the
// message names neither it nor the text. Port 1 on loopback refuses.
TEST(PgConnectFailure, NeverShowsTheConnectionTextOrThePassword)
{
    const char *const texts[] = {
        "postgresql://u:Secret@[::1",                                 // malformed URI
        "postgresql://u:Secret@127.0.0.1:1/db",                       // valid URI, refused
        "host=127.0.0.1 port=1 user=u password=my Secret dbname=d",   // unquoted blank
        "host=127.0.0.1 port=1 user=u password='my Secret' dbname=d", // quoted blank
        "host=127.0.0.1 port=1 user=u password=Secret dbname=d",
        "host=127.0.0.1 port=1 dbname='unclosed Secret",
    };
    for (const char *text : texts) {
        try {
            PQfinish(connectPg(QString::fromUtf8(text)));
            ADD_FAILURE() << "connected: " << text;
        } catch (const DbError &e) {
            const QString m = e.message();
            EXPECT_FALSE(m.isEmpty());
            EXPECT_FALSE(m.contains("Secret", Qt::CaseInsensitive)) << text << " -> " << e.what();
            EXPECT_FALSE(m.contains(QString::fromUtf8(text))) << text << " -> " << e.what();
            EXPECT_FALSE(m.contains("password=")) << text << " -> " << e.what();
        }
    }
    // A password given apart is never shown either.
    try {
        PQfinish(connectPg("host=127.0.0.1 port=1 dbname=d", "u", "Secret"));
        ADD_FAILURE() << "connected";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().contains("Secret")) << e.what();
    }
}

// A server that accepts the connection and never answers.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// The connection is accepted by the kernel and the startup message is never
// answered: without a timeout libpq would wait forever (the test would then
// end only at the test runner's limit).
TEST(PgConnectFailure, ASilentServerEndsInATimeoutError)
{
    SilentServer server;
    const QString base = QStringLiteral("host=127.0.0.1 port=%1 user=u dbname=d").arg(server.port());
    for (const QString &text : {base + " connect_timeout=2", base}) { // the string's, the default
        try {
            PQfinish(connectPg(text));
            ADD_FAILURE() << "connected";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("timeout", Qt::CaseInsensitive)) << e.what();
        }
    }
}

TEST(PgConnectFailure, OwnLoginGoesThroughTheSameRules)
{
    Database database(QString::fromLatin1(kDataBase));
    database.setParams({"ENGINE=POSTGRESQL", "SERVER NAME=postgresql://u:Secret@[::1", "PASSWORD=Secret"});
    try {
        database.ensureConnected();
        ADD_FAILURE() << "connected";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().contains("Secret")) << e.what();
    }
}

// --- the user the module sees ------------------------------------------

class UserCase : public testing::TestWithParam<Engine> {};

// Login names are stored upper case by the ERP; the login the module sees,
// and every comparison with a stored name, is the same on both engines
// whatever case the login was typed in.
TEST_P(UserCase, LoginComparesWithTheStoredGrants)
{
    DED_REQUIRE_ENGINE(GetParam());
    ded::test::ErpTestDb erp(GetParam());
    erp.loadDemo();
    // SQLite logs in as typed; the PostgreSQL test server's login is postgres.
    const auto conn = erp.connect(GetParam() == Engine::Sqlite ? QStringLiteral("operador") : QString());
    const QString expected = GetParam() == Engine::Sqlite ? "OPERADOR" : "POSTGRES";
    Database database(QString::fromLatin1(kDataBase));
    database.attachHandle(conn->dbHandle());
    EXPECT_EQ(UsuarioBanco(), expected);

    Query q;
    q.setSql(
        QStringList{"SELECT COUNT(*) n FROM kelmo_pcp.usuario_linha_producao ul", " WHERE ul.usuario = TRIM({user})"});
    q.open();
    EXPECT_GT(q.asInteger("n"), 0) << "no production line granted to " << expected.toStdString();
    q.setSql(QStringList{"SELECT COUNT(*) n FROM kelmo.usuario_empresa ue", " WHERE ue.usuario = {user}",
                         "   AND {fn KELMO.PERMISSAO_EMPRESA(ue.codigo_empresa)} = 1"});
    q.open();
    EXPECT_GT(q.asInteger("n"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, UserCase, ded::test::bothEngines(), ded::test::engineName);

} // namespace
