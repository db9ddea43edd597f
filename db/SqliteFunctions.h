#pragma once
// Text functions that make a SQLite connection compare text the way the ERP's
// server engines do: upper() and lower() map every Unicode letter (SQLite's
// own only map A-Z), and LIKE is case-sensitive and matches whole characters
// (SQLite's own ignores the case of A-Z). A search for "joão" in upper case
// then finds "JOÃO" on SQLite as it does on PostgreSQL.
struct sqlite3;

namespace ded::db {

// Registers upper(x), lower(x), like(pattern, x) and like(pattern, x, escape)
// on the connection, replacing the built-in ones. Returns an SQLite code.
int registerTextFunctions(sqlite3 *db);

// The LIKE match used above: '%' any run of characters, '_' one character,
// `escape` (when not null) makes the next pattern character literal.
bool likeMatch(const char32_t *pattern, long patternLength, const char32_t *text, long textLength, char32_t escape);

} // namespace ded::db
