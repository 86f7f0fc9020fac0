/*
 * Runs the weekly update check. startIfDue builds one fetch request per updatable book on the
 * calling thread, then a std::thread asks each source through a CurlTransport. The worker hands
 * the names with newer versions back through a queued call that emits finished. The finished
 * handler marks the check done and reports a message. The destructor sets the cancel flag and
 * joins the worker.
 */
#include "weeklycheck.h"

#include "updatesettings.h"

#include "app/shell/qtcodec.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/publish/curltransport.h"
#include "core/publish/update.h"

#include <QStringList>

#include <vector>

namespace kiv::app {

WeeklyUpdateCheck::WeeklyUpdateCheck(QObject *parent, ReportFn report) : QObject(parent), m_report(std::move(report))
{
}

WeeklyUpdateCheck::~WeeklyUpdateCheck()
{
    // Set before the join so the worker stops at its next book, and fetchUpdate, which gets the
    // same flag, can stop too.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

WeeklyUpdateCheck *WeeklyUpdateCheck::startIfDue(QObject *parent, const core::Lexicon &lexicon, ReportFn report)
{
    if (!weeklyCheckDue())
        return nullptr;
    // The worker gets copies: the books stay with the user-interface thread.
    struct Ask {
        core::FetchRequest request;
        QString name;
    };
    std::vector<Ask> asks;
    for (const core::UpdateRow &row : core::updatableRows(lexicon))
        asks.push_back({core::FetchRequest{core::UpdateMode::Check, row.book->updateUrl, row.book->version,
                                           row.book->fileName + ".update"},
                        toQString(row.book->name)});
    auto *check = new WeeklyUpdateCheck(parent, std::move(report));
    connect(check, &WeeklyUpdateCheck::finished, check, [check](const QStringList &newer) {
        markWeeklyCheckDone();
        if (!newer.isEmpty() && check->m_report)
            check->m_report(QStringLiteral("Neuere Versionen verf\u00fcgbar: %1 (\"Aktualisieren\" l\u00e4dt sie)")
                                .arg(newer.join(QStringLiteral(", "))));
    });
    check->m_thread = std::thread([check, asks = std::move(asks)] {
        core::CurlTransport transport;
        QStringList newer;
        for (const Ask &ask : asks) {
            // A cancelled check returns without emitting finished, so LastCheck stays as it was
            // and the check is due again.
            if (check->m_cancel)
                return;
            const core::FetchResult r = core::fetchUpdate(ask.request, transport, &check->m_cancel, {});
            // Fewer than 16 received bytes counts as no answer, so that book is never reported.
            if (r.received >= 16 && r.offered > ask.request.installed)
                newer << ask.name;
        }
        // Queued, so finished and the report run on the thread that owns check.
        QMetaObject::invokeMethod(check, [check, newer] { emit check->finished(newer); }, Qt::QueuedConnection);
    });
    return check;
}

} // namespace kiv::app
