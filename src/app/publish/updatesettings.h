#pragma once

#include "core/publish/update.h"

#include <QDateTime>

namespace kiv::app {

// The update settings, in the per-user settings under "Update": the forum service's host
// ("ForumHost", empty by default: no forum service), the weekly automatic check ("WeeklyCheck",
// off by default) and when it last ran ("LastCheck").
core::UpdateOptions updateOptionsFromSettings();
bool weeklyCheckEnabled();
void setWeeklyCheckEnabled(bool on);
// True when the weekly check is on and the last one is a week or more ago (or never ran).
bool weeklyCheckDue(const QDateTime &now = QDateTime::currentDateTimeUtc());
void markWeeklyCheckDone(const QDateTime &when = QDateTime::currentDateTimeUtc());

} // namespace kiv::app
