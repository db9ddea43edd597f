#pragma once
// A small catalogue on either engine, created once per engine and process,
// with Data_Base attached: SIF groups with accents, quotes, '%' and '_' in
// their names, categories, families and groups, yield families (active and
// not), lots, orders, sales lines, countries, states and production lines.
#include "MapsDb.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ded::test {

// Messages and errors seen during a test ("info:TEXT", "warning:TEXT", "error:TEXT", ...).
QStringList &recorded();

class LookupDb {
public:
    // The catalogue of the engine (null, and the test skipped, without a server).
    static LookupDb *get(ded::db::Engine engine);
    static void releaseAll();
    MapsDb &db() { return *m_db; }

private:
    explicit LookupDb(ded::db::Engine engine);
    std::unique_ptr<MapsDb> m_db;
};

// Runs `inside` once the next modal dialog is shown (the dialog is passed),
// while `open` (which shows it) runs. Fails when no dialog came up.
void whileModal(const std::function<void(QWidget *dialog)> &inside, const std::function<void()> &open);

} // namespace ded::test

// Parameterised fixture over both engines.
class OnEngine : public testing::TestWithParam<ded::db::Engine> {
protected:
    void SetUp() override;
    ded::test::LookupDb *catalogue = nullptr;
};
