// DOVovo adopts the host's connection, consumes its "*BDE*" session rows and
// picks the language, falling back to Portuguese.
#include "db/Database.h"
#include "forms/Language.h"
#include "shell/DataModule.h"
#include "shell/Module.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct HostDb {
    sqlite3 *db = nullptr;
    HostDb()
    {
        sqlite3_open(":memory:", &db);
        // The ERP's session table is private to the session (a TEMP table),
        // which the module reaches as KELMO.KELMO_SESSION.
        exec("CREATE TEMP TABLE kelmo_session (name TEXT, c_value TEXT, n_value INTEGER)");
    }
    ~HostDb() { sqlite3_close(db); }
    void exec(const std::string &sql)
    {
        char *err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    int count(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        int n = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }
};

struct LanguageCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> rows; // name (with marker), value
    int language;
};

class DoVovoLanguage : public ::testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override { ded::shell::libExit(); }
};

TEST_P(DoVovoLanguage, PicksTheLanguageOfTheSessionRows)
{
    const LanguageCase &c = GetParam();
    HostDb host;
    int n = 0;
    for (const auto &[name, value] : c.rows)
        host.exec("INSERT INTO temp.kelmo_session VALUES ('" + name + "','" + value + "'," + std::to_string(++n) + ")");
    // A row of another program stays.
    host.exec("INSERT INTO temp.kelmo_session VALUES ('OTHER','x',0)");

    ded::LangDispatcher::instance().setLanguage(3);
    Ded063DbHandle h{DED063_ENGINE_SQLITE, host.db};
    ded::shell::doVovo(&h);

    EXPECT_EQ(ded::LangDispatcher::instance().language(), c.language);
    EXPECT_EQ(host.count("SELECT count(*) FROM temp.kelmo_session WHERE name LIKE '*BDE*%'"), 0);
    EXPECT_EQ(host.count("SELECT count(*) FROM temp.kelmo_session WHERE name = 'OTHER'"), 1);
    auto *dm = ded::shell::dataModule();
    ASSERT_NE(dm, nullptr);
    EXPECT_TRUE(dm->Database1().hasForeignHandle());
    EXPECT_EQ(dm->Database1().params().size(), int(c.rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Shell, DoVovoLanguage,
    ::testing::Values(LanguageCase{"Spanish", {{"*BDE*LANGUAGE", "2"}, {"*BDE*USER NAME", "JOAO"}}, 2},
                      LanguageCase{"English", {{"*BDE*LANGUAGE", "3"}}, 3},
                      LanguageCase{"NotANumber", {{"*BDE*LANGUAGE", "abc"}}, 1},
                      LanguageCase{"OutOfRange", {{"*BDE*LANGUAGE", "7"}}, 1},
                      LanguageCase{"Missing", {{"*BDE*USER NAME", "JOAO"}}, 1}, LanguageCase{"NoRows", {}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DoVovo, ParameterLinesLoseTheMarkerAndKeepTheirOrder)
{
    HostDb host;
    // n_value decides the order, not the insertion order.
    host.exec("INSERT INTO temp.kelmo_session VALUES ('*BDE*USER NAME','JOAO',2)");
    host.exec("INSERT INTO temp.kelmo_session VALUES ('*BDE*LANGUAGE','2',1)");
    Ded063DbHandle h{DED063_ENGINE_SQLITE, host.db};
    ded::shell::doVovo(&h);
    auto &db = ded::shell::dataModule()->Database1();
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("USER NAME=JOAO")}));
    EXPECT_EQ(db.param(QStringLiteral("user name")), QStringLiteral("JOAO"));

    // A second DOVovo without new rows: empty list, language back to 1, and the
    // host's connection is still usable after LibExit.
    ded::shell::doVovo(&h);
    EXPECT_TRUE(db.params().isEmpty());
    EXPECT_EQ(ded::LangDispatcher::instance().language(), 1);
    ded::shell::libExit();
    EXPECT_EQ(ded::shell::dataModule(), nullptr);
    EXPECT_EQ(host.count("SELECT count(*) FROM temp.kelmo_session"), 0);
}

} // namespace

// The host's engine value passes through unchanged; a value the module does
// not know is refused before the database layer sees it.
TEST(AdoptedHandle, KnownEnginesPassUnknownAreRefused)
{
    int dummy = 0;
    const auto lite = ded::shell::adoptedHandle(Ded063DbHandle{DED063_ENGINE_SQLITE, &dummy});
    EXPECT_EQ(lite.engine, ded::db::Engine::Sqlite);
    EXPECT_EQ(lite.native, &dummy);
    EXPECT_EQ(ded::shell::adoptedHandle(Ded063DbHandle{DED063_ENGINE_POSTGRESQL, &dummy}).engine,
              ded::db::Engine::PostgreSql);
    EXPECT_THROW(ded::shell::adoptedHandle(Ded063DbHandle{7, &dummy}), ded::db::DbError);
    EXPECT_THROW(ded::shell::adoptedHandle(Ded063DbHandle{0, &dummy}), ded::db::DbError);
}
