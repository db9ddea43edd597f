#pragma once
// Report templates: one declarative text file per report (format described in
// engine/README.md), read from Qt resources under ":/templates/" (the maps
// library compiles the map templates in there).
#include "Model.h"

#include <QString>
#include <memory>

namespace ded::engine {

// Parses a template text. sourceName names it in error messages. Throws
// EngineError ("template <name>, line <n>: ..." or "... component '<x>' ...")
// for a syntax error, an unknown key, a duplicate component name, a field not
// in the declared field list, or a band in the wrong place.
std::unique_ptr<Report> parseTemplate(const QString &text, const QString &sourceName);

// Loads a template file (a path or a ":/..." resource).
std::unique_ptr<Report> loadTemplateFile(const QString &path);

// Loads the built-in template ":/templates/<name>.report".
std::unique_ptr<Report> loadTemplate(const QString &name);

} // namespace ded::engine
