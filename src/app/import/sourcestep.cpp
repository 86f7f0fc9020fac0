/*
 * Builds the wizard's first page: the source file name with a browse button, three exclusive modes
 * and one book list each for adding and replacing. Any edit of the name, mode toggle or list
 * change emits changed, so the wizard can check its state again. The lists hold book pointers as
 * item data, filled by fillBookLists, and mode, targetBook and hasTarget read the current choice
 * from the controls.
 */
#include "sourcestep.h"
#include "wizardwidgets.h"

#include "app/shell/qtcodec.h"

#include "core/engine/asciicase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace kiv::app {

using wizard::label;

SourceStep::SourceStep(QWidget *page, QObject *parent) : QObject(parent), m_page(page)
{
    label(QStringLiteral("W\u00e4hlen Sie eine Datenquelle:"), page, 10, 0);
    m_editFilename = new QLineEdit(page);
    m_editFilename->setGeometry(10, 20, 410, 22);
    m_browse = new QToolButton(page);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setGeometry(425, 19, 30, 24);
    label(QStringLiteral("Was m\u00f6chten Sie tun?"), page, 10, 58);
    m_modeNew = new QRadioButton(QStringLiteral("Daten in ein neues Buch importieren"), page);
    m_modeNew->setGeometry(10, 80, 400, 20);
    m_modeAdd = new QRadioButton(QStringLiteral("Bestehendes Buch um weitere Daten erg\u00e4nzen"), page);
    m_modeAdd->setGeometry(10, 106, 400, 20);
    m_comboBox3 = new QComboBox(page);
    m_comboBox3->setGeometry(30, 128, 260, 22);
    m_modeReplace = new QRadioButton(QStringLiteral("Buchinhalt durch Import ersetzen"), page);
    m_modeReplace->setGeometry(10, 160, 400, 20);
    m_comboBox4 = new QComboBox(page);
    m_comboBox4->setGeometry(30, 182, 260, 22);
    // The group makes the three modes exclusive and is owned by this object.
    auto *modes = new QButtonGroup(this);
    for (QRadioButton *b : {m_modeNew, m_modeAdd, m_modeReplace})
        modes->addButton(b);
    // Starts in the new-book mode, so mode() is NewBook until the user picks another.
    m_modeNew->setChecked(true);

    connect(m_editFilename, &QLineEdit::textChanged, this, &SourceStep::changed);
    for (QRadioButton *b : {m_modeNew, m_modeAdd, m_modeReplace})
        connect(b, &QRadioButton::toggled, this, &SourceStep::changed);
    // Also fires when fillBookLists clears and refills the lists, so changed is emitted then too.
    connect(m_comboBox3, &QComboBox::currentIndexChanged, this, &SourceStep::changed);
    connect(m_comboBox4, &QComboBox::currentIndexChanged, this, &SourceStep::changed);
    connect(m_browse, &QToolButton::clicked, this, &SourceStep::browseClick);
}

void SourceStep::browseClick()
{
    std::optional<QString> chosen;
    // A set openFile replaces the system dialog, e.g. in tests.
    if (m_openFile) {
        chosen = m_openFile();
    } else {
        const QString path = QFileDialog::getOpenFileName(
            m_page->window(), QString(), QString(),
            QStringLiteral("alle unterst\u00fctzten Formate (*.kiv *.txt *.csv *.mdb *.mde *.sqlite *.sqlite3 *.db);;"
                           "KiV! Datenbank (*.kiv);;Textdatei (*.txt);;CSV-Datei (*.csv);;"
                           "Microsoft Access Datenbank (*.mdb *.mde);;"
                           "SQLite-Datenbank (*.sqlite *.sqlite3 *.db)"));
        // A cancelled dialog returns an empty path, which leaves the field as it was.
        if (!path.isEmpty())
            chosen = path;
    }
    if (chosen)
        m_editFilename->setText(*chosen);
}

void SourceStep::fillBookLists(const core::Lexicon &lexicon, core::Book *currentBook)
{
    std::vector<core::Book *> books;
    // Empty slots and removed books are not offered.
    for (int slot = 0; slot < lexicon.bookCount(); ++slot)
        if (core::Book *b = lexicon.book(slot); b && !b->removed)
            books.push_back(b);
    // Stable, so books whose names compare equal keep their slot order.
    std::stable_sort(books.begin(), books.end(),
                     [](const core::Book *a, const core::Book *b) { return core::compareTextAscii(a->name, b->name) < 0; });
    for (QComboBox *box : {m_comboBox3, m_comboBox4}) {
        box->clear();
        for (core::Book *b : books)
            box->addItem(toQString(b->name), QVariant::fromValue(static_cast<void *>(b)));
        // No selection first; the loop then picks the current book if it is listed. With no
        // current book nothing matches, since every item holds a non-null book.
        box->setCurrentIndex(-1);
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).value<void *>() == currentBook)
                box->setCurrentIndex(i);
    }
}

core::Book *SourceStep::chosenBook(const QComboBox *box)
{
    // Index -1 means no book chosen, which gives null.
    return box->currentIndex() < 0 ? nullptr : static_cast<core::Book *>(box->currentData().value<void *>());
}

core::ImportMode SourceStep::mode() const
{
    if (m_modeAdd->isChecked())
        return core::ImportMode::Add;
    if (m_modeReplace->isChecked())
        return core::ImportMode::Replace;
    return core::ImportMode::NewBook;
}

core::Book *SourceStep::targetBook() const
{
    switch (mode()) {
    case core::ImportMode::Add: return chosenBook(m_comboBox3);
    case core::ImportMode::Replace: return chosenBook(m_comboBox4);
    case core::ImportMode::NewBook: break;
    }
    return nullptr;
}

bool SourceStep::hasTarget() const
{
    // A new book always has a target; adding and replacing need a book chosen in their own list.
    return m_modeNew->isChecked() || (m_modeAdd->isChecked() && chosenBook(m_comboBox3))
           || (m_modeReplace->isChecked() && chosenBook(m_comboBox4));
}

void SourceStep::enableBookLists()
{
    // Only the list of the checked mode can be used.
    m_comboBox3->setEnabled(m_modeAdd->isChecked());
    m_comboBox4->setEnabled(m_modeReplace->isChecked());
}

} // namespace kiv::app
