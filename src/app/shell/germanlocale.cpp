/*
 * Sets the process environment so Qt's system locale formats times in German.
 */
#include "germanlocale.h"

#include <QByteArray>
#include <QtGlobal>

namespace kiv::app {

void useGermanDatesInToolkitDialogs()
{
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "de_DE.UTF-8");
}

} // namespace kiv::app
