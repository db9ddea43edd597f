#pragma once
// libpq is loaded on the tool's first PostgreSQL call (LazyLibpq.cpp).

namespace ded::cli {

// Starts loading libpq and the libraries it needs on a thread of its own, so
// that a run on PostgreSQL finds it loaded (or nearly) when it connects,
// instead of waiting for it then. Safe to call more than once.
void loadLibpqAhead();

} // namespace ded::cli
