/*
 * Lists the lexicon's updatable books, one tree item per entry of m_rows from core::updatableRows,
 * and runs core::runUpdate over them in check or load mode. During a run every button except
 * "Abbruch" is disabled, and so is the list. Row hooks move the progress bar and redraw rows, and
 * byte counts are posted to the dialog's thread for the status line. Closing, Escape and "Abbruch"
 * during a run only set the cancel flag. The weekly check box saves its setting at once, and a
 * check by hand marks the week's check as done.
 */
#include "updatedialog.h"

#include "backgroundwork.h"
#include "updatesettings.h"

#include "app/shell/qtcodec.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/publish/curltransport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kiv::app {

UpdateDialog::UpdateDialog(core::Lexicon &lexicon, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_lexicon(lexicon), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("InternetUpdateForm"));
    setWindowTitle(QStringLiteral("Aktualisieren"));
    resize(720, 400);

    auto *outer = new QHBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setFixedWidth(120);
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setContentsMargins(0, 24, 0, 0);
    picture->setStyleSheet(QStringLiteral("background: palette(dark);"));
    const QIcon image(QStringLiteral(":/icons/update.svg"));
    if (!image.isNull())
        picture->setPixmap(image.pixmap(96, 96));
    outer->addWidget(picture);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto *header = new QLabel(QStringLiteral("Buchaktualisierung \u00fcber das Internet"), this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    header->setFont(bold);
    right->addWidget(header);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Buch"), QStringLiteral("installierte Version"),
                             QStringLiteral("verf\u00fcgbare Version"), QStringLiteral("Downloadgr\u00f6\u00dfe")});
    // The book column takes the spare width, and the other three fit their content.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    for (int c = 1; c < 4; ++c)
        m_list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    right->addWidget(m_list, 1);

    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->hide();
    right->addWidget(m_progress);
    // Why a row failed, in words; the row itself has room only for a short mark.
    m_statusLine = new QLabel(this);
    m_statusLine->setWordWrap(true);
    right->addWidget(m_statusLine);

    m_weekly = new QCheckBox(QStringLiteral("Einmal in der Woche beim Start automatisch auf Updates pr\u00fcfen"), this);
    m_weekly->setChecked(weeklyCheckEnabled());
    connect(m_weekly, &QCheckBox::toggled, this, [](bool on) { setWeeklyCheckEnabled(on); });
    right->addWidget(m_weekly);

    auto *buttons = new QHBoxLayout;
    m_check = new QPushButton(QStringLiteral("Auf Updates pr\u00fcfen"), this);
    m_load = new QPushButton(QStringLiteral("Laden"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_close = new QPushButton(QStringLiteral("Schlie\u00dfen"), this);
    m_cancel->setEnabled(false);
    for (QPushButton *b : {m_check, m_load, m_cancel, m_close}) {
        // With auto default off, Return does not press whichever button has focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch at index 2 puts the check and load buttons on the left and "Abbruch" and
    // "Schließen" on the right.
    buttons->insertStretch(2, 1);
    right->addLayout(buttons);

    connect(m_check, &QPushButton::clicked, this, [this] { run(core::UpdateMode::Check); });
    connect(m_load, &QPushButton::clicked, this, [this] { run(core::UpdateMode::Load); });
    connect(m_cancel, &QPushButton::clicked, this, &UpdateDialog::cancel);
    connect(m_close, &QPushButton::clicked, this, &UpdateDialog::accept);

    fillList();
}

UpdateDialog::~UpdateDialog() = default;

// Replaces m_rows and rebuilds one item per row in the same order. Item index therefore equals row
// index, which showRow and the row hooks rely on.
void UpdateDialog::fillList()
{
    m_rows = core::updatableRows(m_lexicon);
    m_list->clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_list);
        for (int c = 1; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        showRow(static_cast<int>(i));
    }
}

void UpdateDialog::showRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    const core::UpdateRow &r = m_rows[static_cast<std::size_t>(row)];
    // A row without an item is left undrawn.
    if (!item)
        return;
    item->setText(0, toQString(r.book->name));
    // After a load the installed book is the new one.
    item->setText(1, toQString(r.book->versionText()));
    if (m_hooks.icon)
        item->setIcon(0, m_hooks.icon(*r.book));
    item->setText(2, toQString(r.available));
    item->setText(3, toQString(r.size));
    const QString detail = toQString(r.detail);
    // The reason goes into the tooltip of the available column. A non-empty reason also replaces
    // the status line, so the last row drawn with a reason wins.
    item->setToolTip(2, detail);
    if (!detail.isEmpty())
        m_statusLine->setText(toQString(r.book->name) + QStringLiteral(": ") + detail);
}

// Posts that arrive after the run has ended are ignored. An unknown size (0 or less) shows only
// the received count. For example, 1234 of 5000 reads "1,234 von 5,000 Bytes" in an English
// locale.
void UpdateDialog::showBytes(std::int64_t received, std::int64_t expected)
{
    if (!m_running)
        return;
    const QLocale locale;
    m_statusLine->setText(expected > 0 ? QStringLiteral("%1 von %2 Bytes").arg(locale.toString(qint64(received)),
                                                                             locale.toString(qint64(expected)))
                                       : QStringLiteral("%1 Bytes").arg(locale.toString(qint64(received))));
}

void UpdateDialog::run(core::UpdateMode mode)
{
    if (m_running)
        return;
    m_running = true;
    m_cancelFlag = false;
    for (QPushButton *b : {m_check, m_load, m_close})
        b->setEnabled(false);
    m_list->setEnabled(false);
    m_cancel->setEnabled(true);
    m_statusLine->clear();
    // The range has one step per row plus one: rowStarted sets row + 1, and the end sets the
    // maximum. For example, 3 rows give 0..4, with row 0 showing 1.
    m_progress->setRange(0, static_cast<int>(m_rows.size()) + 1);
    m_progress->setValue(0);
    m_progress->show();

    core::UpdateHooks hooks;
    hooks.offThread = [](const std::function<void()> &work) { runInBackground(work); };
    // Unlike bytes, rowStarted and rowChanged change widgets directly, without postTo.
    hooks.rowStarted = [this](int row) {
        m_progress->setValue(row + 1);
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_statusLine->clear();
    };
    hooks.rowChanged = [this](int row) { showRow(row); };
    hooks.bytes = [this](std::int64_t received, std::int64_t expected) {
        postTo(this, [this, received, expected] { showBytes(received, expected); });
    };
    // Without a release hook the answer is false.
    hooks.release = [this](core::Book &book) { return m_hooks.release && m_hooks.release(book); };
    hooks.showAgain = [this](core::Book &book) {
        if (m_hooks.showAgain)
            m_hooks.showAgain(book);
    };
    core::CurlTransport transport(m_transferOptions);
    // runUpdate writes its results into m_rows, which showRow and the loop below read.
    core::runUpdate(m_rows, mode, transport, m_options, hooks, &m_cancelFlag);
    // Queued byte posts run here, before the status line gets its final text. Any later ones are
    // dropped by showBytes once m_running is false.
    QCoreApplication::sendPostedEvents(this);

    m_running = false;
    m_progress->setValue(static_cast<int>(m_rows.size()) + 1);
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    m_list->setEnabled(true);
    for (QPushButton *b : {m_check, m_load, m_close})
        b->setEnabled(true);
    m_cancel->setEnabled(false);
    m_progress->hide();
    // Keep the last reason in view; otherwise say nothing.
    QString last;
    // Rows are scanned in order, so the last row with a reason wins; for example, if rows 1 and 3
    // failed, row 3's reason shows.
    for (const core::UpdateRow &r : m_rows)
        if (!r.detail.empty())
            last = toQString(r.book->name) + QStringLiteral(": ") + toQString(r.detail);
    m_statusLine->setText(last);
    if (mode == core::UpdateMode::Check)
        markWeeklyCheckDone(); // a check by hand counts for the week
    emit runFinished();
}

// Outside a run this does nothing; inside one it only raises the flag handed to runUpdate.
void UpdateDialog::cancel()
{
    if (m_running)
        m_cancelFlag = true;
}

// Closing the window during a run is refused and counts as "Abbruch".
void UpdateDialog::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UpdateDialog::reject()
{
    if (m_running) {
        cancel();
        return;
    }
    QDialog::reject();
}

} // namespace kiv::app
