#pragma once

#include "core/publish/transport.h"
#include "core/publish/update.h"

#include <QDialog>
#include <QIcon>

#include <atomic>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace kiv::core {
class Book;
class Lexicon;
}

namespace kiv::app {

// "Aktualisieren": lists every book with an update source, asks the sources for their versions
// and loads newer books in place of the installed files.
class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        std::function<QIcon(const core::Book &)> icon;
        // Before a book is replaced: true when the book view showed it and has let go of it.
        std::function<bool(core::Book &)> release;
        // Afterwards, for a book that release() took from the view.
        std::function<void(core::Book &)> showAgain;
    };

    UpdateDialog(core::Lexicon &lexicon, Hooks hooks, QWidget *parent = nullptr);
    ~UpdateDialog() override;

    void setOptions(const core::UpdateOptions &options) { m_options = options; }
    void setTransferOptions(const core::TransferOptions &options) { m_transferOptions = options; }

    // The rows as the list shows them.
    const std::vector<core::UpdateRow> &rows() const { return m_rows; }
    bool isRunning() const { return m_running; }

    QTreeWidget *list() const { return m_list; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *loadButton() const { return m_load; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *statusLine() const { return m_statusLine; }
    QCheckBox *weeklyCheckBox() const { return m_weekly; }

    // A check or load run over every row; returns when it is over.
    void run(core::UpdateMode mode);
    void cancel();

signals:
    void runFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void fillList();
    void showRow(int row);
    void showBytes(std::int64_t received, std::int64_t expected);

    core::Lexicon &m_lexicon;
    Hooks m_hooks;
    core::UpdateOptions m_options;
    core::TransferOptions m_transferOptions;
    std::vector<core::UpdateRow> m_rows;
    std::atomic<bool> m_cancelFlag{false};
    bool m_running = false;

    QTreeWidget *m_list = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_statusLine = nullptr;
    QCheckBox *m_weekly = nullptr;
};

} // namespace kiv::app
