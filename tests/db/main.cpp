// Test runner: the PostgreSQL database a run creates (DbFixture) is dropped
// at the end.
#include "DbFixture.h"

#include <QCoreApplication>

namespace {

class PgDatabaseEnv : public testing::Environment {
public:
    void TearDown() override {
        if (!ded::test::pgTestDatabaseCreated())
            return;
        PGconn *c = PQconnectdb(ded::test::pgConninfo().c_str());
        if (PQstatus(c) == CONNECTION_OK)
            PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + ded::test::pgTestDatabase() +
                               " WITH (FORCE)").c_str()));
        PQfinish(c);
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new PgDatabaseEnv);
    return RUN_ALL_TESTS();
}
