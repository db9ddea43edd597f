/*
 * Keeps one instance of each of four search dialogs in file-level pointers. Asking for any one of
 * them creates all that are missing, and releaseSharedDialogs() deletes them. A later request
 * builds new ones, so pointers kept by callers do not survive a release.
 */
#include "SharedDialogs.h"

namespace ded::lookup {

namespace {
TF_PesquisaGlobal *g_global = nullptr;
TF_PesquisaGlobal2 *g_global2 = nullptr;
TF_PesquisaGlobal5 *g_global5 = nullptr;
TF_PesquisaGlobal5Report *g_global5Report = nullptr;

// Takes the pointer by reference so that the global itself becomes null. Deleting null does
// nothing, so releasing twice is harmless.
template <class T> void release(T *&ref)
{
    T *object = ref;
    ref = nullptr;
    delete object;
}
} // namespace

void createSharedDialogs()
{
    if (!g_global)
        g_global = new TF_PesquisaGlobal();
    if (!g_global2)
        g_global2 = new TF_PesquisaGlobal2();
    if (!g_global5)
        g_global5 = new TF_PesquisaGlobal5();
    if (!g_global5Report)
        g_global5Report = new TF_PesquisaGlobal5Report();
}

void releaseSharedDialogs()
{
    release(g_global);
    release(g_global2);
    release(g_global5);
    release(g_global5Report);
}

bool sharedDialogsCreated()
{
    return g_global && g_global2 && g_global5 && g_global5Report;
}

TF_PesquisaGlobal *F_PesquisaGlobal()
{
    createSharedDialogs();
    return g_global;
}

TF_PesquisaGlobal2 *F_PesquisaGlobal2()
{
    createSharedDialogs();
    return g_global2;
}

TF_PesquisaGlobal5 *F_PesquisaGlobal5()
{
    createSharedDialogs();
    return g_global5;
}

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report()
{
    createSharedDialogs();
    return g_global5Report;
}

} // namespace ded::lookup
