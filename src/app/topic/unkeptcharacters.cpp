/*
 * Finds the characters of a text that Windows-1252 cannot hold, and words the German status line
 * and warning about them. collect may run on several texts in turn: the count and the list of
 * distinct characters grow across calls. list() shows the characters in the order they were first
 * met.
 */
#include "unkeptcharacters.h"

#include "qtcodec.h"

#include <QStringList>

#include <utility>

namespace kiv::app {
namespace {

bool g_unkeptWarned = false;

} // namespace

void UnkeptCharacters::collect(const QString &text)
{
    // One conversion of the whole text settles the common case where everything fits, before the
    // slower pass that tries each character alone.
    bool lossless = true;
    (void)toCp1252(text, '?', &lossless);
    if (lossless)
        return;
    for (const char32_t c : text.toUcs4()) {
        // Below 0x80 every character is ASCII, which Windows-1252 holds unchanged.
        if (c < 0x80)
            continue;
        bool kept = true;
        (void)toCp1252(QString::fromUcs4(&c, 1), '?', &kept);
        if (kept)
            continue;
        // m_count counts every occurrence, while m_characters holds each character once. For
        // example, the same unkept character three times gives a count of 3 and one listed
        // character.
        ++m_count;
        if (!m_characters.contains(c))
            m_characters.append(c);
    }
}

QString UnkeptCharacters::list() const
{
    constexpr qsizetype kShown = 20;
    QStringList shown;
    for (qsizetype i = 0; i < m_characters.size() && i < kShown; ++i)
        shown.append(QString::fromUcs4(&m_characters[i], 1));
    QString list = shown.join(QLatin1Char(' '));
    // With 25 distinct characters, the list shows the first 20 and ends in an ellipsis.
    if (m_characters.size() > kShown)
        list += QStringLiteral(" …");
    return list;
}

QString UnkeptCharacters::statusLine() const
{
    // Short: the status panel is narrow.
    return QStringLiteral("%1 Zeichen nicht gespeichert: %2").arg(m_count).arg(list());
}

QString UnkeptCharacters::warning(const QString &title) const
{
    return m_count == 1
               ? QStringLiteral("1 Zeichen im Eintrag \u201E%1\u201C konnte nicht gespeichert werden, weil ein Buch es "
                                "nicht aufnehmen kann:\n\n%2\n\nIm Buch steht an seiner Stelle ein Fragezeichen.")
                     .arg(title, list())
               : QStringLiteral("%1 Zeichen im Eintrag \u201E%2\u201C konnten nicht gespeichert werden, weil ein Buch "
                                "sie nicht aufnehmen kann:\n\n%3\n\nIm Buch steht an ihrer Stelle je ein Fragezeichen.")
                     .arg(QString::number(m_count), title, list());
}

QString UnkeptCharacters::warningCaption()
{
    return QStringLiteral("Zeichen nicht gespeichert");
}

bool UnkeptCharacters::firstWarning()
{
    // std::exchange sets the flag and returns its old value, so only the first call of the run
    // sees false and returns true.
    return !std::exchange(g_unkeptWarned, true);
}

} // namespace kiv::app
