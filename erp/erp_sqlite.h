/* The substitute ERP database on SQLite: opening a database with its ERP
 * schemas attached, and the ERP routines registered on a connection.
 * Plain C API over sqlite3 so that the module, the demo host and the tools can
 * share it. */
#ifndef ERP_SQLITE_H
#define ERP_SQLITE_H

#include <sqlite3.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens (creating when asked) the ERP database whose main file is `path`:
 * attaches the schemas kelmo, kelmo_fis, kelmo_ven, kelmo_pec, kelmo_pcp,
 * kelmo_mat and kelmo_fin from the files beside it, and registers the ERP
 * routines. `user` is the database login name of the session (the value of
 * {user}); NULL means "KELMO". Returns SQLITE_OK or an error code; on error
 * *errmsg (when not NULL) gets a sqlite3_malloc'ed message. */
int erp_sqlite_open(const char *path, const char *user, int create, sqlite3 **db, char **errmsg);

/* Registers the ERP routines on a connection someone else opened (idempotent).
 * State such as the session's current company lives in the connection. */
int erp_sqlite_register_routines(sqlite3 *db);

#ifdef __cplusplus
}
#endif

#endif
