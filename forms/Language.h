#pragma once
// The module's language dispatcher: one active language number
// (1 Portuguese, 2 Spanish, 3 English). Windows keep their own small tables
// of translated captions and re-apply them when the language changes.
#include <QObject>
#include <QString>

namespace ded {

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };
    static LangDispatcher &instance();
    int language() const { return m_language; }
    // Values outside 1..3 fall back to 1.
    void setLanguage(int language);
    // Picks the text of the active language; empty es/en fall back to pt.
    QString tr3(const QString &pt, const QString &es, const QString &en) const;
signals:
    void languageChanged(int language);

private:
    int m_language = Portuguese;
};

} // namespace ded
