/*
 * Reads and writes the update settings through QSettings; weeklyCheckDue combines the on/off key
 * with the last-check time that markWeeklyCheckDone stores.
 */
#include "updatesettings.h"

#include "app/shell/qtcodec.h"

#include <QSettings>

namespace kiv::app {

namespace {
const QString kForumHost = QStringLiteral("Update/ForumHost");
const QString kWeekly = QStringLiteral("Update/WeeklyCheck");
const QString kLastCheck = QStringLiteral("Update/LastCheck");
} // namespace

core::UpdateOptions updateOptionsFromSettings()
{
    core::UpdateOptions options;
    // Trimmed before conversion, so a host of only spaces becomes empty.
    options.forumHost = toCp1252(QSettings().value(kForumHost).toString().trimmed());
    return options;
}

bool weeklyCheckEnabled() { return QSettings().value(kWeekly, false).toBool(); }

void setWeeklyCheckEnabled(bool on) { QSettings().setValue(kWeekly, on); }

bool weeklyCheckDue(const QDateTime &now)
{
    if (!weeklyCheckEnabled())
        return false;
    const QDateTime last = QSettings().value(kLastCheck).toDateTime();
    // A missing LastCheck gives an invalid QDateTime and counts as due; otherwise 604800 seconds
    // must have passed, so a check 6 days 23 hours ago is not due.
    return !last.isValid() || last.secsTo(now) >= 7 * 24 * 3600;
}

void markWeeklyCheckDone(const QDateTime &when) { QSettings().setValue(kLastCheck, when); }

} // namespace kiv::app
