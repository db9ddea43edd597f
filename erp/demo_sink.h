#pragma once
// Row writers for the demo loader: the same calls insert rows through a
// prepared statement on SQLite and through COPY on PostgreSQL.
#include "erp_db.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ded::erp {

struct Null {};
using Blob = std::vector<unsigned char>;
using Value = std::variant<Null, std::int64_t, double, std::string, Blob>;

// A date-time of the ERP: "YYYY-MM-DD HH:MM:SS".
struct DateTime {
    int y, m, d, hh = 0, mi = 0, ss = 0;
    std::string text() const;
    DateTime plusDays(int days) const;
};

class Sink {
public:
    virtual ~Sink() = default;
    // Starts writing rows of `table` (schema-qualified) with these columns.
    virtual void begin(const std::string &table, const std::vector<std::string> &columns) = 0;
    virtual void row(const std::vector<Value> &values) = 0;
    virtual void end() = 0;
    virtual void exec(const std::string &sql) = 0;
};

class SqliteSink : public Sink {
public:
    explicit SqliteSink(sqlite3 *db) : db_(db) {}
    ~SqliteSink() override;
    void begin(const std::string &table, const std::vector<std::string> &columns) override;
    void row(const std::vector<Value> &values) override;
    void end() override;
    void exec(const std::string &sql) override;

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    std::string table_;
};

class PgSink : public Sink {
public:
    explicit PgSink(PGconn *conn) : conn_(conn) {}
    void begin(const std::string &table, const std::vector<std::string> &columns) override;
    void row(const std::vector<Value> &values) override;
    void end() override;
    void exec(const std::string &sql) override;

private:
    void flush();
    PGconn *conn_;
    std::string buffer_;
    std::string table_;
    bool copying_ = false;
};

// Writes the whole demo: reference data shared by the maps, then each map's
// own data.
void writeDemo(Sink &sink, const DemoSize &size);

// The large catalogue of DemoSize::largeCatalog (demo_catalog.cpp).
void writeCatalog(Sink &sink, const DemoSize &size);

} // namespace ded::erp
