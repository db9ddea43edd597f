/* Public interface of the DED063 report module (libded063).
 *
 * The host loads the library, calls DOVovo once with its open database
 * connection, Ex_F_RMapa_SIGSIF_DED063 for each opening of the report window,
 * and LibExit before unloading. All calls happen on the host's UI thread.
 */
#ifndef DED063_H
#define DED063_H

#include <stdint.h>

#ifdef _WIN32
#define DED063_API __declspec(dllexport)
#define DED063_CALL __stdcall
#else
#define DED063_API __attribute__((visibility("default")))
#define DED063_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Engines a host handle may belong to. */
enum Ded063Engine {
    DED063_ENGINE_SQLITE = 1,    /* handle is a sqlite3*  */
    DED063_ENGINE_POSTGRESQL = 2 /* handle is a PGconn*   */
};

/* What the host passes as its "database handle": the engine and the native
 * connection. The module adopts the connection and never closes it. */
typedef struct Ded063DbHandle {
    int32_t engine; /* one of Ded063Engine */
    void *native;   /* sqlite3* or PGconn* */
} Ded063DbHandle;

/* 1st and 3rd arguments are pointer-sized values the module ignores;
 * the 2nd is the host's handle (a Ded063DbHandle*). */
DED063_API void DED063_CALL DOVovo(intptr_t ignored1, Ded063DbHandle *handle, intptr_t ignored3);

/* 1st argument ignored; modal: 0 = non-modal, any other value = modal. */
DED063_API void DED063_CALL Ex_F_RMapa_SIGSIF_DED063(intptr_t ignored1, uint8_t modal);

DED063_API void DED063_CALL LibExit(void);

#ifdef __cplusplus
}
#endif

#endif
