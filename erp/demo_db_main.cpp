// ded063-demo-db: creates the substitute ERP database with its demo data.
#include "erp_db.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the command line into a DemoSize and one target, a SQLite path or a PostgreSQL connection
// string, and hands both to the matching create function. The arguments are read in full before
// any database work starts, so a bad option changes nothing. The exit code is 2 for a usage error,
// 1 when creation throws, with its message on stderr, and 0 on success.
int usage()
{
    std::fprintf(stderr, "usage: ded063-demo-db (--sqlite PATH | --pg CONNINFO)"
                         " [--days N --head-per-day N] [--large-catalog]"
                         " [--sales-days N --sales-items-per-day N]"
                         " [--receipt-days N --receipt-items-per-day N]"
                         " [--lots-per-day N --weighings-per-day N]\n"
                         "  Drops a previous demo and creates the ERP schema with demo data.\n"
                         "  --days/--head-per-day add a large plant's slaughter data\n"
                         "  (N days ending on 2026-11-30, N head a day).\n"
                         "  --large-catalog adds 20000 products and 5000 entities.\n"
                         "  --sales-days/--sales-items-per-day add a large plant's sales\n"
                         "  (N days ending on 2026-11-30, N invoiced order items a day).\n"
                         "  --receipt-days/--receipt-items-per-day add a large plant's receipts\n"
                         "  (N days ending on 2026-11-30, N received items a day).\n"
                         "  --lots-per-day/--weighings-per-day add a large plant's production\n"
                         "  lots and product weighings over the --days days.\n");
    return 2;
}

// Accepts a whole decimal number from 0 to 100000000 and leaves out untouched on failure, so the
// caller's default survives a rejected value.
bool toInt(const char *s, int &out)
{
    char *end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // An empty string needs its own test because strtol leaves end on the terminator there, as
    // after a full parse. "12x" stops at the x and fails on *end; a number too large for long
    // comes back clamped and fails the range test, which also makes the cast to int fit.
    if (!s[0] || *end || v < 0 || v > 100000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string sqlitePath, pgConninfo;
    ded::erp::DemoSize size;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The one option without a value, so it is handled before the code below takes the next
        // argument as one.
        if (a == "--large-catalog") {
            size.largeCatalog = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        const char *v = argv[++i];
        if (a == "--sqlite")
            sqlitePath = v;
        else if (a == "--pg")
            pgConninfo = v;
        else if (a == "--days") {
            if (!toInt(v, size.days))
                return usage();
        } else if (a == "--head-per-day") {
            if (!toInt(v, size.headPerDay))
                return usage();
        } else if (a == "--sales-days") {
            if (!toInt(v, size.salesDays))
                return usage();
        } else if (a == "--sales-items-per-day") {
            if (!toInt(v, size.salesItemsPerDay))
                return usage();
        } else if (a == "--receipt-days") {
            if (!toInt(v, size.receiptDays))
                return usage();
        } else if (a == "--receipt-items-per-day") {
            if (!toInt(v, size.receiptItemsPerDay))
                return usage();
        } else if (a == "--lots-per-day") {
            if (!toInt(v, size.productionLotsPerDay))
                return usage();
        } else if (a == "--weighings-per-day") {
            if (!toInt(v, size.weighingsPerDay))
                return usage();
        } else
            return usage();
    }
    // Equal means both targets were given or neither was; exactly one is required. A target passed
    // as an empty string counts as not given.
    if (sqlitePath.empty() == pgConninfo.empty())
        return usage();
    try {
        if (!sqlitePath.empty())
            ded::erp::createSqliteDemo(sqlitePath, size);
        else
            ded::erp::createPgDemo(pgConninfo, size);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ded063-demo-db: %s\n", e.what());
        return 1;
    }
    std::printf("demo database created\n");
    return 0;
}
