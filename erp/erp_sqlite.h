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

/* The routines registered (SQLite names; Oracle KELMO.PKG_KELMO.GET_EMPRESA is
 * kelmo_pkg_kelmo_get_empresa). Procedures return 0 so that SELECT can call them.
 *
 *   kelmo_user()                    login name of the session: the `user` given
 *                                   to erp_sqlite_open, or "KELMO" ({user})
 *   kelmo_permissao_empresa(code)   1 when kelmo.usuario_empresa has a row for the
 *                                   session's user (case-insensitive) and code, else 0
 *   kelmo_pkg_kelmo_set_empresa(code), kelmo_pkg_kelmo_get_empresa()
 *                                   current company of the connection (NULL until set)
 *   kelmo_set_nls_parameters()      nothing to do on SQLite
 *   kelmo_pkg_erro_mensagem_erro(raw)  readable Portuguese text for a raw engine
 *                                   error (erp_messages.h), else raw itself
 *   kelmo_fis_pkg_inconsistencia_contabil_adiciona_inconsistencia(
 *       codigo_empresa, data, chave, especie, documento, descricao_erro)
 *                                   keeps one inconsistency pending in the session
 *   kelmo_fis_pkg_inconsistencia_contabil_grava_inconsistencia()
 *                                   inserts the pending ones into
 *                                   kelmo_fis.inconsistencia_contabilizacao
 *   kelmo_fis_pkg_inconsistencia_contabil_zera_inconsistencia()
 *                                   forgets the pending ones
 *   kelmo_fis_pkg_inconsistencia_contabil_erro_contabil(text)
 *                                   fails with "CTB_ONLINE: " followed by text
 *
 * Session state is kept in the TEMP tables erp_sessao and
 * erp_inconsistencia_pendente of the connection. */

/* Changes the session's login name on an open connection ("log in as"). */
int erp_sqlite_set_user(sqlite3 *db, const char *user);

/* i-th ERP schema name (0..6: kelmo, kelmo_fis, kelmo_ven, kelmo_pec, kelmo_pcp,
 * kelmo_mat, kelmo_fin), NULL past the end. */
const char *erp_sqlite_schema_names(int i);

/* File holding `schema` for the main file `path`: "dir/demo.db" gives
 * "dir/demo.kelmo.db" (the main file's last extension replaced); ":memory:" or
 * NULL gives ":memory:". The result is sqlite3_malloc'ed (sqlite3_free it). */
char *erp_sqlite_schema_file(const char *path, const char *schema);

#ifdef __cplusplus
}
#endif

#endif
