// bench_lookup: the search dialog over the demo's large catalogue (20000
// products, 5000 entities), on SQLite and (when a server is given)
// PostgreSQL, in one run. For each engine and table it times, best of
// --repeat runs:
//   scan    a bare scan of the same columns of the table (open = fetch every row);
//   open    TF_PesquisaGlobal5::Open until the dialog is shown and its grid painted;
//   filter  a word search typed in the open dialog (contains, upper case),
//           until the grid is painted again;
//   sort    a click on a column title, until the grid is painted again;
// and prints open, filter and sort as ratios to the scan.
//
//     bench_lookup [--pg CONNINFO] [--repeat N]
//
// Without --pg the server of DED063_PG_CONNINFO is used; without either, only
// SQLite runs. The PostgreSQL run creates its own database (ded_bench_lookup_<pid>)
// and drops it at the end.
#include "db/Database.h"
#include "db/Query.h"
#include "erp_db.h"
#include "erp_sqlite.h"
#include "lookup/SearchDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace ded;

struct Table {
    const char *name;
    QString scan;      // bare scan of the dialog's columns
    QString statement; // the dialog's statement
    QString word;      // a word typed in the search
};

const Table kTables[] = {
    {"produto (20000)", QStringLiteral("SELECT sequencial_produto, descricao, codigo_produto FROM kelmo_ven.produto"),
     QStringLiteral("SELECT sequencial_produto AS \"Código\", descricao AS \"Descrição\", "
                    "codigo_produto AS \"Referência\" FROM kelmo_ven.produto"),
     QStringLiteral("picanha")},
    {"entidade (5000+)", QStringLiteral("SELECT id_entidade, nome, cidade FROM kelmo_ven.entidade"),
     QStringLiteral("SELECT id_entidade AS \"Código\", nome AS \"Nome\", cidade AS \"Cidade\" "
                    "FROM kelmo_ven.entidade"),
     QStringLiteral("conceição")},
};

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Times {
    double scan = 1e18, open = 1e18, filter = 1e18, sort = 1e18;
    int shownAtOpen = 0, found = 0, total = 0;
};

void measure(const Table &t, int repeat, Times &best)
{
    for (int r = 0; r < repeat; ++r) {
        {
            db::Query q(QString::fromLatin1(db::kDataBase));
            q.setSql(t.scan);
            QElapsedTimer timer;
            timer.start();
            q.open();
            best.scan = std::min(best.scan, ms(timer));
            best.total = q.recordCount();
        }
        lookup::TF_PesquisaGlobal5 dialog;
        dialog.resize(700, 500);
        QElapsedTimer timer;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.DBGrid1->viewport()->repaint();
            best.open = std::min(best.open, ms(timer));
            best.shownAtOpen = dialog.model()->rowCount();

            dialog.Word_Search->setText(t.word);
            dialog.ComboBox2->setCurrentIndex(2); // "Contendo"
            timer.restart();
            dialog.search();
            dialog.DBGrid1->viewport()->repaint();
            best.filter = std::min(best.filter, ms(timer));
            best.found = dialog.model()->totalRows();

            timer.restart();
            dialog.sortByColumn(1);
            dialog.DBGrid1->viewport()->repaint();
            best.sort = std::min(best.sort, ms(timer));
            dialog.reject();
        });
        timer.start();
        dialog.Open(t.statement, 1, 2, 3, lookup::pgWordSearch, QString());
    }
}

void runEngine(const char *engine, int repeat)
{
    for (const Table &t : kTables) {
        Times best;
        measure(t, repeat, best);
        std::printf("%-10s %-17s scan %8.1f ms | open %8.1f ms (x%5.2f, %d of %d rows shown) | "
                    "filter %8.1f ms (x%5.2f, %d found) | sort %8.1f ms (x%5.2f)\n",
                    engine, t.name, best.scan, best.open, best.open / best.scan, best.shownAtOpen, best.total,
                    best.filter, best.filter / best.scan, best.found, best.sort, best.sort / best.scan);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string pg;
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pg" && i + 1 < argc)
            pg = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_lookup [--pg CONNINFO] [--repeat N]\n");
            return 2;
        }
    }
    if (pg.empty() && std::getenv("DED063_PG_CONNINFO"))
        pg = std::getenv("DED063_PG_CONNINFO");

    try {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("catalog.db")).toStdString();
        erp::DemoSize size;
        size.largeCatalog = true;
        erp::createSqliteDemo(path, size);
        sqlite3 *lite = nullptr;
        char *err = nullptr;
        if (erp_sqlite_open(path.c_str(), nullptr, 0, &lite, &err) != SQLITE_OK)
            throw std::runtime_error(err ? err : "cannot open");
        {
            db::Database database(QString::fromLatin1(db::kDataBase));
            database.attachHandle({ded::db::Engine::Sqlite, lite});
            runEngine("SQLite", repeat);
        }
        sqlite3_close(lite);

        if (!pg.empty()) {
            const std::string name = "ded_bench_lookup_" + std::to_string(getpid());
            PGconn *admin = PQconnectdb(pg.c_str());
            PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
            const std::string conninfo = pg + " dbname=" + name;
            try {
                erp::createPgDemo(conninfo, size);
                PGconn *conn = PQconnectdb(conninfo.c_str());
                {
                    db::Database database(QString::fromLatin1(db::kDataBase));
                    database.attachHandle({ded::db::Engine::PostgreSql, conn});
                    runEngine("PostgreSQL", repeat);
                }
                PQfinish(conn);
            } catch (...) {
                PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name).c_str()));
                PQfinish(admin);
                throw;
            }
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name).c_str()));
            PQfinish(admin);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_lookup: %s\n", e.what());
        return 1;
    }
    return 0;
}
