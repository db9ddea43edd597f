#pragma once
// What the map tests need to lay out a report and read its pages: a GUI
// application (text is measured with Qt's fonts; test_maps has none of its
// own), fixed before-print values, and the texts of the laid-out pages.
#include "driver/PageHeader.h"
#include "engine/Layout.h"

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

namespace ded::test {

inline void ensureGuiApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_maps";
        static char *argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
}

// Fixed before-print values, so that the pages do not depend on the login.
class FixedHeaderSource : public report::HeaderSource {
public:
    explicit FixedHeaderSource(QString user = QStringLiteral("TESTE"), int sif = 2)
        : m_user(std::move(user)), m_sif(sif)
    {
    }
    QString usuarioBanco() override { return m_user; }
    QImage logotipoEmpresa() override { return {}; }
    QVariant sifEmpresa(double) override { return m_sif; }

private:
    QString m_user;
    int m_sif;
};

// Every text of the document's pages, page by page, in drawing order.
inline QStringList pageTexts(const engine::Document &doc)
{
    QStringList out;
    for (const auto &page : doc.pages)
        for (const auto &item : page.items)
            if (item.kind == engine::Primitive::Text)
                out << item.text;
    return out;
}

} // namespace ded::test
