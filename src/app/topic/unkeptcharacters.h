#pragma once

#include <QList>
#include <QString>

namespace kiv::app {

// The characters of an entry that a book cannot hold (they are stored as "?"): how many in all,
// and each of them once, with the German texts that tell the user.
class UnkeptCharacters {
public:
    void collect(const QString &text);
    int count() const { return m_count; }

    // The short line for the status bar.
    QString statusLine() const;
    // The warning about the entry `title`.
    QString warning(const QString &title) const;
    static QString warningCaption();

    // The warning box comes once per run; the status bar says it every time. True only the
    // first time it is asked.
    static bool firstWarning();

private:
    QString list() const;

    int m_count = 0;
    QList<char32_t> m_characters;
};

} // namespace kiv::app
