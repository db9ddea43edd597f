// The libpq functions the tool calls, defined here and forwarded to libpq
// loaded by its soname on the first call. A run on SQLite then never loads
// libpq and the twenty-odd libraries it needs (Kerberos, LDAP, TLS), about a
// fifth of the CPU time of a short run. The tool links with --as-needed, so
// libpq stays out of its needed libraries as long as every libpq function it
// uses is listed here (a missing one links libpq directly again, which still
// works, and fails the CliLinksNoLibpq test).
#include "LazyLibpq.h"

#include "db/DbError.h"

#include <libpq-fe.h>

#include <dlfcn.h>

#include <system_error>
#include <thread>

namespace {

constexpr const char *kSoname = "libpq.so.5";

// Loads the library once; a caller arriving while another thread loads it
// waits for that load.
void *loaded()
{
    static void *const handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

void *library()
{
    void *handle = loaded();
    if (!handle)
        throw ded::db::DbError(
            QStringLiteral("biblioteca do PostgreSQL não encontrada (%1)").arg(QLatin1String(kSoname)));
    return handle;
}

// The thread that loads the library ahead, joined at exit.
struct AheadLoader {
    std::thread thread;
    ~AheadLoader()
    {
        if (thread.joinable())
            thread.join();
    }
};

} // namespace

namespace ded::cli {

void loadLibpqAhead()
{
    static AheadLoader loader;
    if (loader.thread.joinable())
        return;
    try {
        loader.thread = std::thread([] { loaded(); });
    } catch (const std::system_error &) {
        // No thread: the library is loaded on the first call, as without this.
    }
}

} // namespace ded::cli

namespace {

template <class Fn> Fn *resolve(const char *name)
{
    void *symbol = dlsym(library(), name);
    if (!symbol)
        throw ded::db::DbError(
            QStringLiteral("função %1 ausente em %2").arg(QLatin1String(name), QLatin1String(kSoname)));
    return reinterpret_cast<Fn *>(symbol);
}

} // namespace

// The function of libpq of the same name, resolved once.
#define DED_LIBPQ(name) static auto *const real = resolve<decltype(::name)>(#name)

extern "C" {

// Releasing nothing needs no library (cleanup before any connection).
void PQclear(PGresult *res)
{
    if (!res)
        return;
    DED_LIBPQ(PQclear);
    real(res);
}
void PQfinish(PGconn *conn)
{
    if (!conn)
        return;
    DED_LIBPQ(PQfinish);
    real(conn);
}
void PQfreemem(void *ptr)
{
    if (!ptr)
        return;
    DED_LIBPQ(PQfreemem);
    real(ptr);
}
void PQconninfoFree(PQconninfoOption *options)
{
    if (!options)
        return;
    DED_LIBPQ(PQconninfoFree);
    real(options);
}

PGconn *PQconnectdbParams(const char *const *keywords, const char *const *values, int expandDbname)
{
    DED_LIBPQ(PQconnectdbParams);
    return real(keywords, values, expandDbname);
}
PQconninfoOption *PQconninfoParse(const char *conninfo, char **errmsg)
{
    DED_LIBPQ(PQconninfoParse);
    return real(conninfo, errmsg);
}
ConnStatusType PQstatus(const PGconn *conn)
{
    DED_LIBPQ(PQstatus);
    return real(conn);
}
int PQbackendPID(const PGconn *conn)
{
    DED_LIBPQ(PQbackendPID);
    return real(conn);
}
char *PQerrorMessage(const PGconn *conn)
{
    DED_LIBPQ(PQerrorMessage);
    return real(conn);
}
PQnoticeProcessor PQsetNoticeProcessor(PGconn *conn, PQnoticeProcessor proc, void *arg)
{
    DED_LIBPQ(PQsetNoticeProcessor);
    return real(conn, proc, arg);
}
PGresult *PQprepare(PGconn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    DED_LIBPQ(PQprepare);
    return real(conn, stmtName, query, nParams, paramTypes);
}
PGresult *PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                       const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                       int resultFormat)
{
    DED_LIBPQ(PQexecParams);
    return real(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}
ExecStatusType PQresultStatus(const PGresult *res)
{
    DED_LIBPQ(PQresultStatus);
    return real(res);
}
char *PQresultErrorMessage(const PGresult *res)
{
    DED_LIBPQ(PQresultErrorMessage);
    return real(res);
}
char *PQresultErrorField(const PGresult *res, int fieldcode)
{
    DED_LIBPQ(PQresultErrorField);
    return real(res, fieldcode);
}
char *PQcmdTuples(PGresult *res)
{
    DED_LIBPQ(PQcmdTuples);
    return real(res);
}
int PQntuples(const PGresult *res)
{
    DED_LIBPQ(PQntuples);
    return real(res);
}
int PQnfields(const PGresult *res)
{
    DED_LIBPQ(PQnfields);
    return real(res);
}
char *PQfname(const PGresult *res, int field)
{
    DED_LIBPQ(PQfname);
    return real(res, field);
}
Oid PQftype(const PGresult *res, int field)
{
    DED_LIBPQ(PQftype);
    return real(res, field);
}
char *PQgetvalue(const PGresult *res, int row, int field)
{
    DED_LIBPQ(PQgetvalue);
    return real(res, row, field);
}
int PQgetlength(const PGresult *res, int row, int field)
{
    DED_LIBPQ(PQgetlength);
    return real(res, row, field);
}
int PQgetisnull(const PGresult *res, int row, int field)
{
    DED_LIBPQ(PQgetisnull);
    return real(res, row, field);
}
unsigned char *PQunescapeBytea(const unsigned char *text, size_t *length)
{
    DED_LIBPQ(PQunescapeBytea);
    return real(text, length);
}

// Row-by-row reading and cancelling, for the streaming statements.
PGresult *PQexec(PGconn *conn, const char *query)
{
    DED_LIBPQ(PQexec);
    return real(conn, query);
}
PGresult *PQexecPrepared(PGconn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                         const int *paramLengths, const int *paramFormats, int resultFormat)
{
    DED_LIBPQ(PQexecPrepared);
    return real(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQsendQueryParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                      const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                      int resultFormat)
{
    DED_LIBPQ(PQsendQueryParams);
    return real(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQsendPrepare(PGconn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    DED_LIBPQ(PQsendPrepare);
    return real(conn, stmtName, query, nParams, paramTypes);
}
int PQsendQueryPrepared(PGconn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                        const int *paramLengths, const int *paramFormats, int resultFormat)
{
    DED_LIBPQ(PQsendQueryPrepared);
    return real(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQsetSingleRowMode(PGconn *conn)
{
    DED_LIBPQ(PQsetSingleRowMode);
    return real(conn);
}
PGresult *PQgetResult(PGconn *conn)
{
    DED_LIBPQ(PQgetResult);
    return real(conn);
}
PGTransactionStatusType PQtransactionStatus(const PGconn *conn)
{
    DED_LIBPQ(PQtransactionStatus);
    return real(conn);
}
PGcancel *PQgetCancel(PGconn *conn)
{
    DED_LIBPQ(PQgetCancel);
    return real(conn);
}
int PQcancel(PGcancel *cancel, char *errbuf, int errbufsize)
{
    DED_LIBPQ(PQcancel);
    return real(cancel, errbuf, errbufsize);
}
void PQfreeCancel(PGcancel *cancel)
{
    if (!cancel)
        return;
    DED_LIBPQ(PQfreeCancel);
    real(cancel);
}

int PQsendQuery(PGconn *conn, const char *query)
{
    DED_LIBPQ(PQsendQuery);
    return real(conn, query);
}
int PQisBusy(PGconn *conn)
{
    DED_LIBPQ(PQisBusy);
    return real(conn);
}
int PQconsumeInput(PGconn *conn)
{
    DED_LIBPQ(PQconsumeInput);
    return real(conn);
}
int PQsocket(const PGconn *conn)
{
    DED_LIBPQ(PQsocket);
    return real(conn);
}

} // extern "C"
