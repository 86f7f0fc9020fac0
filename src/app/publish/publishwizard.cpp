/*
 * Drives the four-step publishing dialog. Page 1 picks FTP upload or saving a file and checks the
 * target, page 2 sets the update source and version, page 3 the protection level, and page 4 shows
 * the upload's status. addressCheck and fileNameCheck decide whether "Weiter" is enabled, but only
 * on step 1 for the active choice; goToStep always enables it on steps 2 and 3. publish() gathers
 * the fields through choice(), runs core::publishBook with hooks that post status and percent back
 * to the dialog's thread, then shows the outcome. While m_running is set, "Abbruch", closing and
 * Escape only raise m_cancelFlag.
 */
#include "publishwizard.h"

#include "backgroundwork.h"

#include "app/shell/qtcodec.h"

#include "core/engine/book.h"
#include "core/publish/curltransport.h"
#include "core/publish/ftpaddress.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kiv::app {

namespace {

// Step 4 is the status page and gets its own title; steps 1 to 3 read, for example, "Schritt 2 von
// 3".
QString stepHeader(int step)
{
    if (step == 4)
        return QStringLiteral("Publikation l\u00e4uft");
    return QStringLiteral("Publikations-Assistent (Schritt %1 von 3)").arg(step);
}

// Paths go through QFile's local file-name encoding in both directions, unlike addresses, which go
// through toCp1252.
QString fromPath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// The default handlers show a real message box and folder dialog; the public setters can replace
// them, as tests do. formShow runs last because it needs every widget from buildUi.
PublishWizard::PublishWizard(core::Book &book, QWidget *parent) : QDialog(parent), m_book(book)
{
    setObjectName(QStringLiteral("PublishForm"));
    setWindowTitle(QStringLiteral("Publikations-Assistent"));
    buildUi();
    m_showMessage = [this](QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &detail) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.setInformativeText(detail);
        box.exec();
    };
    m_chooseFolder = [](QWidget *owner) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("Verzeichnis w\u00e4hlen"));
    };
    formShow();
}

PublishWizard::~PublishWizard() = default;

// exec() blocks until the dialog closes. The answer comes from the outcome left by publish(); if
// publish never ran, it is whatever a default PublishOutcome holds.
bool PublishWizard::run(QWidget *parent, core::Book &book)
{
    PublishWizard wizard(book, parent);
    wizard.exec();
    return wizard.outcome().settingsApplied;
}

void PublishWizard::buildUi()
{
    setFixedSize(600, 400);
    auto *outer = new QHBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setFixedWidth(140);
    m_picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_picture->setStyleSheet(QStringLiteral("background: palette(dark);"));
    // The picture is decoration: a missing one leaves the panel empty.
    const QIcon picture(QStringLiteral(":/icons/publish.svg"));
    if (!picture.isNull())
        m_picture->setPixmap(picture.pixmap(112, 112));
    m_picture->setContentsMargins(0, 24, 0, 0);
    outer->addWidget(m_picture);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    m_header = new QLabel(this);
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_header->setFont(bold);
    right->addWidget(m_header);
    m_pages = new QStackedWidget(this);
    right->addWidget(m_pages, 1);

    // Step 1: where to.
    auto *page1 = new QWidget;
    auto *l1 = new QVBoxLayout(page1);
    auto *how = new QGroupBox(QStringLiteral("Wie m\u00f6chten Sie vorgehen?"), page1);
    auto *howLayout = new QVBoxLayout(how);
    m_ftpChoice = new QRadioButton(QStringLiteral("Hochladen via FTP"), how);
    m_fileChoice = new QRadioButton(QStringLiteral("Als Datei auf diesem Rechner speichern"), how);
    howLayout->addWidget(m_ftpChoice);
    howLayout->addWidget(m_fileChoice);
    l1->addWidget(how);

    m_serverGroup = new QGroupBox(QStringLiteral("FTP Serverinformationen"), page1);
    auto *grid = new QGridLayout(m_serverGroup);
    grid->addWidget(new QLabel(QStringLiteral("Adresse"), m_serverGroup), 0, 0);
    m_prefix = new QLabel(QStringLiteral("ftp://"), m_serverGroup);
    grid->addWidget(m_prefix, 0, 1);
    m_address = new QLineEdit(m_serverGroup);
    grid->addWidget(m_address, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Benutzer"), m_serverGroup), 1, 0);
    m_user = new QLineEdit(m_serverGroup);
    grid->addWidget(m_user, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Passwort"), m_serverGroup), 2, 0);
    m_password = new QLineEdit(m_serverGroup);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_password, 2, 1, 1, 2);
    l1->addWidget(m_serverGroup);

    m_fileGroup = new QGroupBox(QStringLiteral("Datei speichern unter:"), page1);
    auto *fileRow = new QHBoxLayout(m_fileGroup);
    m_fileName = new QLineEdit(m_fileGroup);
    m_browse = new QToolButton(m_fileGroup);
    m_browse->setText(QStringLiteral("..."));
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    l1->addWidget(m_fileGroup);
    l1->addStretch(1);
    m_pages->addWidget(page1);

    // Step 2: updates and version.
    auto *page2 = new QWidget;
    auto *l2 = new QVBoxLayout(page2);
    auto *from = new QGroupBox(QStringLiteral("Leser dieses Buches beziehen Ihre Updates von:"), page2);
    auto *fromLayout = new QGridLayout(from);
    m_noUpdate = new QRadioButton(QStringLiteral("Dieses Buch ist nicht Update-f\u00e4hig"), from);
    m_internetUpdate = new QRadioButton(QStringLiteral("Internet-Update"), from);
    m_updateAddress = new QLineEdit(QStringLiteral("http://"), from);
    fromLayout->addWidget(m_noUpdate, 0, 0, 1, 2);
    fromLayout->addWidget(m_internetUpdate, 1, 0, 1, 2);
    fromLayout->addWidget(m_updateAddress, 2, 0, 1, 2);
    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Version"), from));
    m_major = new QSpinBox(from);
    m_major->setRange(0, 99);
    m_minor = new QSpinBox(from);
    m_minor->setRange(0, 99);
    versionRow->addWidget(m_major);
    versionRow->addWidget(new QLabel(QStringLiteral("."), from));
    versionRow->addWidget(m_minor);
    versionRow->addStretch(1);
    fromLayout->addLayout(versionRow, 3, 0, 1, 2);
    l2->addWidget(from);
    l2->addStretch(1);
    m_pages->addWidget(page2);
    // The group makes the two update choices exclusive as one set.
    auto *updateGroup = new QButtonGroup(this);
    updateGroup->addButton(m_noUpdate);
    updateGroup->addButton(m_internetUpdate);

    // Step 3: protection.
    auto *page3 = new QWidget;
    auto *l3 = new QVBoxLayout(page3);
    auto *question = new QLabel(toQString(core::kProtectionQuestion), page3);
    question->setWordWrap(true);
    l3->addWidget(question);
    // Each level button gets its index 0 to 3 as its id. idToggled then calls levelChanged, which
    // ignores the id and reads the checked button itself.
    auto *levelGroup = new QButtonGroup(this);
    for (int level = 0; level < 4; ++level) {
        m_levels[level] = new QRadioButton(toQString(core::kProtectionLevels[static_cast<std::size_t>(level)].choice), page3);
        levelGroup->addButton(m_levels[level], level);
        l3->addWidget(m_levels[level]);
    }
    m_explanation = new QLabel(page3);
    m_explanation->setWordWrap(true);
    m_explanation->setFrameShape(QFrame::StyledPanel);
    m_explanation->setMinimumHeight(48);
    l3->addWidget(m_explanation);
    l3->addStretch(1);
    m_pages->addWidget(page3);

    // Step 4: the upload.
    auto *page4 = new QWidget;
    auto *l4 = new QVBoxLayout(page4);
    l4->addWidget(new QLabel(QStringLiteral("Ihr Buch wird jetzt auf den Server hochgeladen."), page4));
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("Status:"), page4));
    m_status = new QLabel(page4);
    statusRow->addWidget(m_status, 1);
    l4->addLayout(statusRow);
    m_progress = new QProgressBar(page4);
    m_progress->setRange(0, 100);
    m_progress->setFormat(QStringLiteral("%p%"));
    l4->addWidget(m_progress);
    l4->addStretch(1);
    m_pages->addWidget(page4);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_back = new QPushButton(QStringLiteral("< Zur\u00fcck"), this);
    m_next = new QPushButton(QStringLiteral("Weiter >"), this);
    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_next->setDefault(true);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    right->addLayout(buttons);

    connect(m_ftpChoice, &QRadioButton::clicked, this, &PublishWizard::chooseFtp);
    connect(m_fileChoice, &QRadioButton::clicked, this, &PublishWizard::chooseFile);
    // addressCheck rewrites the address field, so for the address it runs only when editing ends.
    // User and password are checked on every keystroke as well.
    connect(m_address, &QLineEdit::editingFinished, this, &PublishWizard::addressCheck);
    for (QLineEdit *edit : {m_user, m_password}) {
        connect(edit, &QLineEdit::textChanged, this, &PublishWizard::addressCheck);
        connect(edit, &QLineEdit::editingFinished, this, &PublishWizard::addressCheck);
    }
    connect(m_fileName, &QLineEdit::editingFinished, this, &PublishWizard::fileNameCheck);
    // Typing a name is enough to go on; leaving the field need not come first.
    connect(m_fileName, &QLineEdit::textChanged, this, &PublishWizard::fileNameCheck);
    connect(m_browse, &QToolButton::clicked, this, &PublishWizard::chooseFolder);
    connect(m_noUpdate, &QRadioButton::toggled, this, &PublishWizard::updateChoiceChanged);
    connect(m_internetUpdate, &QRadioButton::toggled, this, &PublishWizard::updateChoiceChanged);
    connect(levelGroup, &QButtonGroup::idToggled, this, &PublishWizard::levelChanged);
    connect(m_back, &QPushButton::clicked, this, &PublishWizard::backClick);
    connect(m_next, &QPushButton::clicked, this, &PublishWizard::nextClick);
    // During an upload "Abbruch" only raises the flag; publish() closes the wizard once
    // publishBook has returned.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_running)
            m_cancelFlag = true;
        else
            reject();
    });
}

// Next starts disabled, so no valid state is assumed before a check has run. goToStep(1) sets
// m_step first, because the checks called by chooseFtp and chooseFile act only on step 1.
void PublishWizard::formShow()
{
    m_next->setEnabled(false);
    goToStep(1);
    const core::PublishChoice c = core::openingChoice(m_book);
    m_updateAddress->setText(toQString(c.updateAddress));
    (c.internetUpdate ? m_internetUpdate : m_noUpdate)->setChecked(true);
    m_fileName->setText(fromPath(c.fileName));
    if (c.ftp) {
        // m_scheme is set before chooseFtp so that the prefix label shows the saved scheme.
        m_scheme = c.scheme;
        m_address->setText(toQString(c.address));
        m_ftpChoice->setChecked(true);
        chooseFtp();
    } else {
        m_fileChoice->setChecked(true);
        chooseFile();
    }
    m_major->setValue(c.major);
    m_minor->setValue(c.minor);
    // c.level must be 0 to 3, since it indexes m_levels directly.
    m_levels[c.level]->setChecked(true);
    // Both are called directly as well, so the explanation and the enabled fields are right even
    // if setChecked caused no toggle.
    levelChanged();
    updateChoiceChanged();
}

// Step 1 to 4 maps to page index 0 to 3. Back shows only on steps 2 and 3. Next shows on steps 1
// to 3 and reads "Publizieren" on step 3. On step 1 Next keeps whatever state the checks left.
void PublishWizard::goToStep(int step)
{
    m_step = step;
    m_pages->setCurrentIndex(step - 1);
    m_header->setText(stepHeader(step));
    m_back->setVisible(step >= 2 && step <= 3);
    m_next->setVisible(step <= 3);
    m_next->setText(step == 3 ? QStringLiteral("Publizieren") : QStringLiteral("Weiter >"));
    if (step == 2 || step == 3)
        m_next->setEnabled(true);
    m_cancel->setText(QStringLiteral("Abbruch"));
}

void PublishWizard::chooseFtp()
{
    m_fileGroup->hide();
    m_serverGroup->setTitle(QStringLiteral("FTP Serverinformationen"));
    m_prefix->setText(QString::fromStdString(m_scheme) + QStringLiteral("://"));
    m_serverGroup->show();
    addressCheck();
}

void PublishWizard::chooseFile()
{
    m_serverGroup->hide();
    m_fileGroup->show();
    fileNameCheck();
}

// Splits the typed address with the book's file name through splitFtpAddress. A recognised scheme
// replaces m_scheme and the prefix, and any user or password found in the address moves into its
// field. The address field is then rewritten in its display form.
void PublishWizard::addressCheck()
{
    if (!m_ftpChoice->isChecked() || m_step != 1)
        return;
    if (m_address->text().isEmpty()) {
        m_next->setEnabled(false);
        return;
    }
    const core::FtpAddress a = core::splitFtpAddress(toCp1252(m_address->text()), m_book.fileName);
    // Any other scheme leaves m_scheme and the prefix as they were.
    if (a.scheme == "ftp" || a.scheme == "ftps" || a.scheme == "sftp") {
        m_scheme = a.scheme;
        m_prefix->setText(QString::fromStdString(m_scheme) + QStringLiteral("://"));
    }
    // Moving them into their fields is no edit of the user's.
    const QSignalBlocker blockUser(m_user);
    // Without these blockers, each setText would emit textChanged and call addressCheck again from
    // inside itself.
    const QSignalBlocker blockPassword(m_password);
    if (a.hasUser)
        m_user->setText(toQString(a.user));
    if (a.hasPassword)
        m_password->setText(toQString(a.password));
    // setText emits no editingFinished, so rewriting the field does not start the check again.
    m_address->setText(toQString(a.display()));
    // All three fields must be non-empty; a user or password taken from the address counts.
    m_next->setEnabled(!m_user->text().isEmpty() && !m_password->text().isEmpty() && !m_address->text().isEmpty());
}

void PublishWizard::fileNameCheck()
{
    // Only a non-empty name is required; whether the path exists or can be written is not checked
    // here.
    if (m_fileChoice->isChecked() && m_step == 1)
        m_next->setEnabled(!m_fileName->text().isEmpty());
}

void PublishWizard::chooseFolder()
{
    // A missing chooser counts as the user cancelling.
    const QString folder = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (folder.isEmpty())
        return;
    // The chosen folder plus the name of the book's own file; for example, folder /tmp and book
    // file /data/b.txt give /tmp/b.txt.
    m_fileName->setText(folder + QLatin1Char('/') + QFileInfo(fromPath(m_book.fileName)).fileName());
    fileNameCheck();
}

// The update address and version are editable only when internet update is chosen.
void PublishWizard::updateChoiceChanged()
{
    const bool on = m_internetUpdate->isChecked();
    m_updateAddress->setEnabled(on);
    m_major->setEnabled(on);
    m_minor->setEnabled(on);
}

void PublishWizard::levelChanged()
{
    for (int level = 0; level < 4; ++level)
        if (m_levels[level]->isChecked())
            m_explanation->setText(toQString(core::kProtectionLevels[static_cast<std::size_t>(level)].explanation));
}

// Reads every field into a PublishChoice. Addresses go through toCp1252, user and password through
// toStdString as UTF-8, and the file name through the local file-name encoding. If no level button
// is checked, c.level keeps its default.
core::PublishChoice PublishWizard::choice() const
{
    core::PublishChoice c;
    c.ftp = m_ftpChoice->isChecked();
    c.scheme = m_scheme;
    c.address = toCp1252(m_address->text());
    c.user = m_user->text().toStdString();
    c.password = m_password->text().toStdString();
    c.fileName = toPath(m_fileName->text());
    c.internetUpdate = m_internetUpdate->isChecked();
    c.updateAddress = toCp1252(m_updateAddress->text());
    c.major = m_major->value();
    c.minor = m_minor->value();
    for (int level = 0; level < 4; ++level)
        if (m_levels[level]->isChecked())
            c.level = level;
    return c;
}

// Clicks are ignored while running or while Next is disabled, which also guards direct calls from
// tests.
void PublishWizard::nextClick()
{
    if (m_running || !m_next->isEnabled())
        return;
    switch (m_step) {
    case 1:
        // The address is checked again here because editingFinished may not have fired before the
        // click.
        if (m_ftpChoice->isChecked())
            addressCheck();
        if (!m_next->isEnabled())
            return;
        if (m_updateAddress->text() == QLatin1String("http://") && m_ftpChoice->isChecked())
            m_updateAddress->setText(QStringLiteral("ftp://") + m_address->text());
        goToStep(2);
        break;
    case 2:
        goToStep(3);
        break;
    case 3:
        publish();
        break;
    default:
        break;
    }
}

// Only steps 2 and 3 can go back. On returning to step 1 the active check runs again, because
// goToStep left Next enabled from steps 2 and 3.
void PublishWizard::backClick()
{
    if (m_running || m_step < 2 || m_step > 3)
        return;
    goToStep(m_step - 1);
    if (m_step == 1) {
        if (m_ftpChoice->isChecked())
            addressCheck();
        else
            fileNameCheck();
    }
}

void PublishWizard::publish()
{
    // The choice is taken before the buttons are disabled, and it does not change during the run.
    const core::PublishChoice c = choice();
    m_running = true;
    m_cancelFlag = false;
    m_back->setEnabled(false);
    m_next->setEnabled(false);
    // Only an FTP upload moves to the status page; the progress bar stays hidden until the
    // "Hochladen..." status arrives. Saving a file stays on step 3 with its buttons disabled.
    if (c.ftp) {
        m_status->clear();
        m_progress->setValue(0);
        m_progress->hide();
        goToStep(4);
    }

    core::PublishHooks hooks;
    hooks.offThread = [](const std::function<void()> &work) { runInBackground(work); };
    // postTo defers the widget changes to the dialog's thread and skips them if the dialog is
    // gone, so these hooks may be called from the worker.
    hooks.status = [this](const std::string &status) {
        const QString text = toQString(status);
        postTo(this, [this, text] {
            m_status->setText(text);
            if (text == QLatin1String("Hochladen..."))
                m_progress->show();
        });
    };
    hooks.progress = [this](int percent) { postTo(this, [this, percent] { m_progress->setValue(percent); }); };
    core::CurlTransport transport(m_transferOptions);
    // publishBook receives offThread, which runs work through runInBackground, so the dialog keeps
    // repainting and "Abbruch" still works.
    m_outcome = core::publishBook(m_book, c, transport, hooks, &m_cancelFlag);
    // Status and percent posts still queued are delivered here, so none of them lands later and
    // overwrites the outcome's status text set below.
    QCoreApplication::sendPostedEvents(this); // the last status before the result
    m_running = false;
    m_back->setEnabled(true);
    m_next->setEnabled(true);

    // After this return the wizard stays on step 3 with Publizieren enabled again, so the user can
    // go back, change the target and try again.
    if (!m_outcome.done && m_outcome.statusText.empty()) {
        // The copy could not be written: nothing has changed, the user may choose another place.
        goToStep(3);
        m_showMessage(QMessageBox::Warning, toQString(m_outcome.caption), toQString(m_outcome.message),
                      toQString(m_outcome.detail));
        return;
    }
    if (!m_outcome.statusText.empty())
        m_status->setText(toQString(m_outcome.statusText));
    // An empty message shows no box; done chooses Information over Warning.
    if (!m_outcome.message.empty())
        m_showMessage(m_outcome.done ? QMessageBox::Information : QMessageBox::Warning, toQString(m_outcome.caption),
                      toQString(m_outcome.message), toQString(m_outcome.detail));
    // Every result other than the early return closes the wizard as accepted, even a failed
    // upload.
    accept();
}

// Closing the window during an upload is refused and counts as "Abbruch".
void PublishWizard::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_cancelFlag = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PublishWizard::reject()
{
    // Escape during the upload means "Abbruch"; the wizard closes when the upload has ended.
    if (m_running) {
        m_cancelFlag = true;
        return;
    }
    QDialog::reject();
}

} // namespace kiv::app
