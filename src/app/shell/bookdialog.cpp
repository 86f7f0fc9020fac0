/*
 * A fixed-size dialog for a book's name, category, symbol and link options, used both for a new
 * book and for an existing one. setBook fills the controls from the book with m_filling set, so
 * their change signals are ignored until filling ends. After that, every edit runs categoryChange,
 * which recolours unstorable text and decides whether OK is enabled. OK collects values(), records
 * whether they differ from the book and writes them into it with core::applyBookDialog. The
 * options button grows the window to show the link and file groups.
 */
#include "bookdialog.h"

#include "booksymbol.h"
#include "qtcodec.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/shell/libraryload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kiv::app {

namespace {

// Wide enough that "< neue Kategorie anlegen >" shows whole in the category list.
constexpr int kWidth = 372;
// Height with only the upper controls; the link and file groups sit below it and appear only when
// the options enlarge the window.
constexpr int kCollapsedHeight = 155;
constexpr int kSymbolItemHeight = 42;
// Number of book pictures offered; a symbol outside 0 to 5 selects no row.
constexpr int kSymbolCount = 6;

// The symbol list's rows: 42 pixels high, the book picture 3 pixels in from the cell's corner.
class SymbolItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Every row is 42 pixels high whatever its contents, leaving room for the 32-pixel picture
        // placed 3 pixels in.
        return {option.rect.width(), kSymbolItemHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The base paint is not called, so the background is filled here: the highlight colour for
        // the selected row, the base colour otherwise. Rows carry no text, only the picture for
        // their row number.
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        bookSymbolIcon(index.row()).paint(painter, QRect(option.rect.topLeft() + QPoint(3, 3), QSize(32, 32)));
    }
};

// A label level with the control of its row.
bool fitsCodePage(const QString &text)
{
    // Only the lossless flag matters; the converted text, with '?' for characters outside
    // Windows-1252, is dropped.
    bool lossless = true;
    (void)core::utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())),
        '?', &lossless);
    return lossless;
}

// A character the book file cannot hold would silently become "?": the field says so, in red.
bool markUnstorable(QLineEdit *edit)
{
    const bool fits = fitsCodePage(edit->text());
    QPalette palette = edit->palette();
    // A fitting text gets the parent's text colour back, so the red clears once the character is
    // removed.
    palette.setColor(QPalette::Text, fits ? edit->parentWidget()->palette().color(QPalette::Text) : QColor(Qt::red));
    edit->setPalette(palette);
    const QString hint = QStringLiteral("Dieser Text enthält ein Zeichen, das im Buch nicht gespeichert werden kann.");
    edit->setToolTip(fits ? QString() : hint);
    return fits;
}

QLabel *label(const QString &text, const QRect &row, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(row);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace

BookDialog::BookDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewBookForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kCollapsedHeight);

    m_heading = new QLabel(this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_heading->setGeometry(12, 8, 260, 20);

    auto *nameLabel = label(QStringLiteral("Name:"), QRect(12, 36, 70, 24), this);
    m_editName = new QLineEdit(this);
    m_editName->setGeometry(84, 36, 194, 24);
    nameLabel->setBuddy(m_editName);

    auto *categoryLabel = label(QStringLiteral("Kategorie:"), QRect(12, 66, 70, 24), this);
    m_category = new QComboBox(this);
    m_category->setGeometry(84, 66, 194, 24);
    categoryLabel->setBuddy(m_category);
    m_editNewCategory = new QLineEdit(this);
    m_editNewCategory->setGeometry(84, 94, 194, 24);
    m_editNewCategory->setPlaceholderText(QStringLiteral("neue Kategorie"));
    m_editNewCategory->hide();

    auto *symbolLabel = label(QStringLiteral("Symbol:"), QRect(292, 8, 70, 20), this);
    m_symbolList = new QComboBox(this);
    m_symbolList->setGeometry(292, 36, 68, 54);
    m_symbolList->setIconSize(QSize(32, 32));
    m_symbolList->setItemDelegate(new SymbolItemDelegate(m_symbolList));
    for (int i = 0; i < kSymbolCount; ++i)
        m_symbolList->addItem(bookSymbolIcon(i), QString());
    symbolLabel->setBuddy(m_symbolList);

    m_optionsButton = new QPushButton(QStringLiteral("Optionen"), this);
    m_optionsButton->setGeometry(12, 124, 80, 25);
    m_optionsButton->setAutoDefault(false);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(196, 124, 80, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancelButton->setGeometry(280, 124, 80, 25);
    m_cancelButton->setAutoDefault(false);

    m_linkGroup = new QGroupBox(QStringLiteral("Automatische Linkerstellung"), this);
    m_linkGroup->setGeometry(12, 160, 348, 96);
    m_linkIntra = new QCheckBox(QStringLiteral("Links innerhalb dieses Buches"), m_linkGroup);
    m_linkIntra->setGeometry(10, 22, 328, 22);
    m_linkOut = new QCheckBox(QStringLiteral("Links von diesem in andere Bücher"), m_linkGroup);
    m_linkOut->setGeometry(10, 45, 328, 22);
    m_linkIn = new QCheckBox(QStringLiteral("Links von anderen Büchern in dieses"), m_linkGroup);
    m_linkIn->setGeometry(10, 68, 328, 22);

    m_fileGroup = new QGroupBox(QStringLiteral("Datei"), this);
    m_fileGroup->setGeometry(12, 262, 348, 56);
    m_showFilename = new QLabel(m_fileGroup);
    m_showFilename->setGeometry(10, 24, 328, 22);
    m_showFilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden with the lower part, so that the tab key never walks into controls out of sight.
    m_linkGroup->hide();
    m_fileGroup->hide();

    setTabOrder(m_editName, m_category);
    setTabOrder(m_category, m_editNewCategory);
    setTabOrder(m_editNewCategory, m_symbolList);
    setTabOrder(m_symbolList, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_optionsButton);
    setTabOrder(m_optionsButton, m_linkIntra);
    setTabOrder(m_linkIntra, m_linkOut);
    setTabOrder(m_linkOut, m_linkIn);

    connect(m_editName, &QLineEdit::textChanged, this, &BookDialog::editNameChange);
    // Both the category list and the new-category text lead to categoryChange, which rechecks OK.
    connect(m_category, &QComboBox::currentIndexChanged, this, &BookDialog::categoryChange);
    connect(m_editNewCategory, &QLineEdit::textChanged, this, &BookDialog::categoryChange);
    connect(m_optionsButton, &QPushButton::clicked, this, &BookDialog::toggleOptions);
    connect(m_okButton, &QPushButton::clicked, this, &BookDialog::buttonOkClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool BookDialog::run(QWidget *parent, const core::Lexicon &lexicon, core::Book &book, bool newBookMode,
                     const std::vector<std::string> &groupCaptions, const std::string &programFolder, bool *changed)
{
    // A one-off dialog; BookCommands instead keeps one BookDialog and calls setBook and exec on it
    // directly.
    BookDialog dialog(parent);
    dialog.setBook(book, newBookMode, lexicon, groupCaptions, programFolder);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (changed)
        *changed = ok && dialog.changed();
    return ok;
}

void BookDialog::setBook(core::Book &book, bool newBookMode, const core::Lexicon &lexicon,
                         const std::vector<std::string> &groupCaptions, const std::string &programFolder)
{
    m_book = &book;
    m_lexicon = &lexicon;
    m_newBookMode = newBookMode;
    m_programFolder = programFolder;
    m_changed = false;
    // Set while filling: setText and setCurrentIndex below fire the change signals, which must not
    // recompute the file name or the OK state on half-filled controls.
    m_filling = true;

    const QString heading = toQString(core::bookDialogHeading(book));
    m_heading->setText(heading);
    setWindowTitle(heading);

    // A dialog kept for the run must never carry the file name of the book it showed before.
    m_pendingFileName = newBookMode ? core::newBookFileName(lexicon, programFolder, book.name) : book.fileName;
    m_editNewCategory->clear();
    m_editNewCategory->hide();

    m_linkIntra->setChecked(book.linkIntra);
    m_linkIn->setChecked(book.linkIn);
    m_linkOut->setChecked(book.linkOut);
    // A symbol number outside the pictures (from a damaged file) shows no picture and is kept.
    m_originalSymbol = book.symbol;
    // For example, symbol 9 selects row -1 and shows no picture; values() then returns 9 unchanged
    // unless the user picks a row.
    m_symbolList->setCurrentIndex(book.symbol >= 0 && book.symbol < kSymbolCount ? book.symbol : -1);
    m_structured = book.structured;

    m_items = core::bookDialogCategories(groupCaptions);
    m_category->clear();
    for (const std::string &item : m_items)
        m_category->addItem(toQString(item));

    m_editName->setText(toQString(book.name));
    m_editName->setFocus();

    // The exact caption first: with both "Notizen" and "notizen" in the bar, OK must not move the
    // book to the other group.
    const auto exact = std::find(m_items.begin(), m_items.end() - 1, book.category);
    const int index = book.category.empty()          ? -1
                      : exact != m_items.end() - 1 ? static_cast<int>(exact - m_items.begin())
                                                     : core::bookDialogCategoryIndex(m_items, book.category);
    m_category->setCurrentIndex(index);

    m_filling = false;
    // With filling done, the file name and the OK state are computed once for the final contents.
    showFileName();
    categoryChange();
}

core::BookDialogValues BookDialog::values() const
{
    core::BookDialogValues v;
    // Blanks alone are no name and no category: the pane would show an empty button or group.
    const auto text = [](const QLineEdit *edit) {
        // Non-blank text is kept with its blanks and converted to Windows-1252; blank text becomes
        // empty.
        return edit->text().trimmed().isEmpty() ? std::string() : toCp1252(edit->text());
    };
    v.name = text(m_editName);
    v.categoryIndex = m_category->currentIndex();
    v.newCategory = text(m_editNewCategory);
    // With no row selected the original symbol is kept, so a damaged number survives OK.
    v.symbol = m_symbolList->currentIndex() >= 0 ? m_symbolList->currentIndex() : m_originalSymbol;
    v.linkIntra = m_linkIntra->isChecked();
    v.linkOut = m_linkOut->isChecked();
    v.linkIn = m_linkIn->isChecked();
    v.structured = m_structured;
    v.fileName = m_pendingFileName;
    return v;
}

// The collapsed height of 155 is below the 300 threshold, and the file group reaches down to 318,
// so the groups count as shown only in a taller window.
bool BookDialog::optionsShown() const { return height() > 300; }

void BookDialog::editNameChange()
{
    if (m_filling || !m_book)
        return;
    // Only a new book's file name follows its name; an existing book keeps its file.
    if (m_newBookMode) {
        m_pendingFileName = core::newBookFileName(*m_lexicon, m_programFolder, toCp1252(m_editName->text()));
        showFileName();
    }
    // Also in properties mode: an emptied name must disable OK.
    categoryChange();
}

void BookDialog::categoryChange()
{
    if (m_filling)
        return;
    // core::newCategoryEditShown decides from the selected row whether the field for a new
    // category name appears.
    const bool newCategory = core::newCategoryEditShown(m_items, m_category->currentIndex());
    m_editNewCategory->setVisible(newCategory);
    const bool nameFits = markUnstorable(m_editName);
    // The new-category field is coloured either way, but its text blocks OK only while the field
    // is shown.
    const bool categoryFits = markUnstorable(m_editNewCategory) || !newCategory;
    // OK needs a book, storable name and category text, and core::bookDialogOkEnabled agreeing on
    // the values.
    m_okButton->setEnabled(m_book && nameFits && categoryFits && core::bookDialogOkEnabled(m_items, values()));
}

void BookDialog::showFileName()
{
    // An empty pending name clears the label rather than showing a display form of nothing.
    m_showFilename->setText(m_pendingFileName.empty() ? QString()
                                                      : toQString(core::displayFileName(m_pendingFileName)));
}

void BookDialog::toggleOptions()
{
    // The next height comes from core::bookDialogOptionsHeight, given the current one; the groups
    // then follow whether it passes 300.
    setFixedSize(kWidth, core::bookDialogOptionsHeight(height()));
    const bool shown = optionsShown();
    m_linkGroup->setVisible(shown);
    m_fileGroup->setVisible(shown);
}

void BookDialog::buttonOkClick()
{
    // buttonOkClick is public and may be called directly, so a missing book or a disabled OK is
    // checked again.
    if (!m_book || !m_okButton->isEnabled())
        return;
    const core::BookDialogValues v = values();
    // The comparison comes before applying, because afterwards the book already holds the values
    // and no difference would show.
    m_changed = core::bookDialogChanged(*m_book, m_items, v);
    core::applyBookDialog(*m_book, m_items, v);
    accept();
}

} // namespace kiv::app
