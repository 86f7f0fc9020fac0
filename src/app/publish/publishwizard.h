#pragma once

#include "core/publish/publishing.h"

#include <QDialog>
#include <QMessageBox>

#include <atomic>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace kiv::core {
class Book;
}

namespace kiv::app {

// "Publikations-Assistent": writes a reader's copy of the book with the publishing settings and
// uploads it by FTP or saves it as a file. Steps 1 to 3 ask, step 4 shows the upload.
class PublishWizard : public QDialog {
    Q_OBJECT

public:
    // Shows one message; `detail` (may be empty) is the reason behind it.
    using MessageBoxFn =
        std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &detail)>;
    // A folder, or an empty string when the user cancelled.
    using ChooseFolderFn = std::function<QString(QWidget *parent)>;

    PublishWizard(core::Book &book, QWidget *parent = nullptr);
    ~PublishWizard() override;

    // Opens the wizard modally for the book; true when the book's publishing settings changed.
    static bool run(QWidget *parent, core::Book &book);

    void setMessageBoxHandler(MessageBoxFn fn) { m_showMessage = std::move(fn); }
    void setFolderChooser(ChooseFolderFn fn) { m_chooseFolder = std::move(fn); }
    void setTransferOptions(const core::TransferOptions &options) { m_transferOptions = options; }

    int step() const { return m_step; }
    // What the fields say now.
    core::PublishChoice choice() const;
    const core::PublishOutcome &outcome() const { return m_outcome; }

    QRadioButton *ftpChoice() const { return m_ftpChoice; }
    QRadioButton *fileChoice() const { return m_fileChoice; }
    QLineEdit *addressEdit() const { return m_address; }
    QLabel *addressPrefix() const { return m_prefix; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *fileNameEdit() const { return m_fileName; }
    QToolButton *browseButton() const { return m_browse; }
    QRadioButton *noUpdateChoice() const { return m_noUpdate; }
    QRadioButton *internetUpdateChoice() const { return m_internetUpdate; }
    QLineEdit *updateAddressEdit() const { return m_updateAddress; }
    QSpinBox *majorSpin() const { return m_major; }
    QSpinBox *minorSpin() const { return m_minor; }
    QRadioButton *levelChoice(int level) const { return m_levels[level]; }
    QLabel *levelExplanation() const { return m_explanation; }
    QLabel *header() const { return m_header; }
    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *cancelButton() const { return m_cancel; }
    QGroupBox *serverGroup() const { return m_serverGroup; }
    QGroupBox *fileGroup() const { return m_fileGroup; }

    // The handlers, public so that tests drive them as the user would.
    void addressCheck();
    void fileNameCheck();
    void nextClick();
    void backClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void formShow();
    void goToStep(int step);
    void chooseFtp();
    void chooseFile();
    void chooseFolder();
    void updateChoiceChanged();
    void levelChanged();
    void publish();

    core::Book &m_book;
    int m_step = 1;
    bool m_running = false;
    std::atomic<bool> m_cancelFlag{false};
    core::PublishOutcome m_outcome;
    core::TransferOptions m_transferOptions;
    MessageBoxFn m_showMessage;
    ChooseFolderFn m_chooseFolder;

    QLabel *m_picture = nullptr;
    QLabel *m_header = nullptr;
    QStackedWidget *m_pages = nullptr;
    QRadioButton *m_ftpChoice = nullptr;
    QRadioButton *m_fileChoice = nullptr;
    QGroupBox *m_serverGroup = nullptr;
    QLabel *m_prefix = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QGroupBox *m_fileGroup = nullptr;
    QLineEdit *m_fileName = nullptr;
    QToolButton *m_browse = nullptr;
    QRadioButton *m_noUpdate = nullptr;
    QRadioButton *m_internetUpdate = nullptr;
    QLineEdit *m_updateAddress = nullptr;
    QSpinBox *m_major = nullptr;
    QSpinBox *m_minor = nullptr;
    QRadioButton *m_levels[4] = {};
    QLabel *m_explanation = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_cancel = nullptr;
    // The scheme of the upload address ("ftp", "ftps" or "sftp").
    std::string m_scheme = "ftp";
};

} // namespace kiv::app
