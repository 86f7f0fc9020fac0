/*
 * Builds the controls of two import wizard pages for a text source (record separation, options,
 * charset, field separation, widths) plus two previews, converts them to and from a
 * core::TextFormat, and fills the previews from a core::TextPreview. Every control signal ends in
 * controlChanged, which keeps the keyword edit's enabled state in step and emits changed() unless
 * m_quiet is set. setFormat and applyProposal raise m_quiet around their batch of changes and then
 * call controlChanged once, so a whole batch is reported as a single changed(). Typing a width or
 * a separator switches the matching radio button, and that button's toggled signal does the
 * reporting.
 */
#include "textsteps.h"
#include "wizardwidgets.h"

#include "app/shell/qtcodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <climits>

namespace kiv::app {
namespace {

using wizard::greyBackground;
using wizard::label;

// The charset list's order; its index is the Charset value.
const char *const kCharsetItems[] = {"Automatisch", "Windows-1252", "UTF-8", "UTF-16 LE", "UTF-16 BE"};

} // namespace

TextSteps::TextSteps(QWidget *step1, QWidget *step2, QObject *parent) : QObject(parent)
{
    // Step 1: records.
    label(QStringLiteral("Wie sind die Datens\u00e4tze voneinander getrennt?"), step1, 10, 0);
    m_recordRows = new QRadioButton(QStringLiteral("jede Zeile enth\u00e4lt einen Datensatz"), step1);
    m_recordRows->setGeometry(10, 22, 255, 20);
    m_recordKeyWord = new QRadioButton(QStringLiteral("jeder Datensatz beginnt mit"), step1);
    m_recordKeyWord->setGeometry(10, 46, 188, 20);
    // The group makes the two record buttons exclusive. Checking one here, before the connections
    // near the end of the constructor, reports nothing.
    auto *rows = new QButtonGroup(this);
    rows->addButton(m_recordRows);
    rows->addButton(m_recordKeyWord);
    m_recordRows->setChecked(true);
    m_rowSeperation = new QLineEdit(step1);
    m_rowSeperation->setGeometry(200, 45, 55, 22);
    label(QStringLiteral("Optionen"), step1, 265, 22, true);
    m_ignoreFirst = new QCheckBox(QStringLiteral("Erste Zeile ignorieren"), step1);
    m_ignoreFirst->setGeometry(265, 42, 197, 20);
    m_quotes = new QCheckBox(QStringLiteral("Anf\u00fchrungszeichen beachten"), step1);
    m_quotes->setGeometry(265, 64, 197, 20);
    m_quotes->setToolTip(QStringLiteral("Felder in doppelten Anf\u00fchrungszeichen d\u00fcrfen Trennzeichen, "
                                        "Zeilenumbr\u00fcche und verdoppelte Anf\u00fchrungszeichen enthalten."));
    label(QStringLiteral("Zeichensatz:"), step1, 10, 91);
    m_charset = new QComboBox(step1);
    // Items are added in kCharsetItems order, so a list index is the Charset value that format()
    // and setFormat cast to and from.
    for (const char *item : kCharsetItems)
        m_charset->addItem(QString::fromUtf8(item));
    m_charset->setGeometry(95, 88, 120, 22);
    m_preview1 = new QListWidget(step1);
    m_preview1->setGeometry(10, 114, 450, 116);
    // The family list tries Courier New, then Courier, and falls back to the system's fixed font
    // family when neither is installed.
    QFont courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    courier.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Courier"), courier.family()});
    m_preview1->setFont(courier);
    greyBackground(m_preview1);
    m_charsetInfo = new QLabel(step1);
    m_charsetInfo->setGeometry(10, 232, 450, 17);

    // Step 2: fields.
    label(QStringLiteral("Wie sind die Felder voneinander getrennt?"), step2, 10, 0);
    m_colsSeperated = new QRadioButton(QStringLiteral("Trennzeichen"), step2);
    m_colsSeperated->setGeometry(10, 24, 150, 20);
    m_seperation = new QComboBox(step2);
    m_seperation->setEditable(true);
    m_seperation->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("$"), QStringLiteral("^"),
                            QStringLiteral("|"), QStringLiteral("\\")});
    m_seperation->setGeometry(170, 22, 70, 22);
    m_colsFixed = new QRadioButton(QStringLiteral("Feste Spaltenbreiten"), step2);
    m_colsFixed->setGeometry(10, 52, 155, 20);
    auto *cols = new QButtonGroup(this);
    cols->addButton(m_colsSeperated);
    cols->addButton(m_colsFixed);
    m_colsSeperated->setChecked(true);
    for (int n = 0; n < core::kTextFieldCount; ++n) {
        auto *box = new QSpinBox(step2);
        box->setRange(INT_MIN, INT_MAX); // no bounds: a negative width moves the next field back
        box->setValue(20);
        box->setGeometry(170 + n * 58, 50, 54, 22);
        m_widths[static_cast<std::size_t>(n)] = box;
        // When fixed widths is not yet chosen, checking it fires its toggled(true) and reports the
        // change once. The else path covers fixed widths already being chosen, and m_quiet being
        // set, where controlChanged refreshes without emitting.
        connect(box, &QSpinBox::valueChanged, this, [this] {
            // Typing a width means fixed widths.
            if (!m_quiet && !m_colsFixed->isChecked())
                m_colsFixed->setChecked(true); // reports the change itself
            else
                controlChanged();
        });
    }
    m_preview2 = new QTreeWidget(step2);
    m_preview2->setGeometry(10, 82, 450, 165);
    m_preview2->setRootIsDecorated(false);
    m_preview2->header()->setDefaultSectionSize(88);
    m_preview2->setHeaderLabels({QStringLiteral("Feld1"), QStringLiteral("Feld2"), QStringLiteral("Feld3"),
                                 QStringLiteral("Feld4"), QStringLiteral("Feld5")});
    greyBackground(m_preview2);

    // Switching buttons in a group fires toggled(false) on one and toggled(true) on the other.
    // Acting only on `on` keeps each switch to one changed().
    for (QRadioButton *b : {m_recordRows, m_recordKeyWord, m_colsSeperated, m_colsFixed})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                controlChanged();
        });
    connect(m_ignoreFirst, &QCheckBox::toggled, this, &TextSteps::controlChanged);
    connect(m_quotes, &QCheckBox::toggled, this, &TextSteps::controlChanged);
    connect(m_charset, &QComboBox::currentIndexChanged, this, &TextSteps::controlChanged);
    connect(m_rowSeperation, &QLineEdit::textChanged, this, &TextSteps::controlChanged);
    // This mirrors the width boxes: the first separator typed while fixed widths is chosen
    // switches to separated fields, and that button's toggle reports it.
    connect(m_seperation, &QComboBox::editTextChanged, this, [this] {
        // Typing a separator means separated fields.
        if (!m_quiet && !m_colsSeperated->isChecked())
            m_colsSeperated->setChecked(true);
        else
            controlChanged();
    });
    // No signal has fired yet, so the keyword edit gets its first state here: disabled, because
    // one record per line is checked.
    updateRowSeperation();
}

void TextSteps::updateRowSeperation()
{
    // Enabled with the window background only while records start with a keyword.
    m_rowSeperation->setEnabled(m_recordKeyWord->isChecked());
}

void TextSteps::controlChanged()
{
    // This runs even while quiet, so setFormat and applyProposal still leave the keyword edit
    // enabled or disabled to match the chosen record mode.
    updateRowSeperation();
    if (!m_quiet)
        emit changed();
}

core::TextFormat TextSteps::format() const
{
    core::TextFormat f;
    f.keywordRecords = m_recordKeyWord->isChecked();
    // Text from the controls becomes the core's byte strings through toCp1252, and setFormat
    // converts back with toQString.
    f.keyword = toCp1252(m_rowSeperation->text());
    f.ignoreFirst = m_ignoreFirst->isChecked();
    f.fixedWidths = m_colsFixed->isChecked();
    f.separator = toCp1252(m_seperation->currentText());
    for (int n = 0; n < core::kTextFieldCount; ++n)
        f.widths[static_cast<std::size_t>(n)] = m_widths[static_cast<std::size_t>(n)]->value();
    f.quotes = m_quotes->isChecked();
    // currentIndex is -1 when nothing is selected, and the clamp turns that into 0, the automatic
    // charset.
    f.charset = static_cast<core::Charset>(std::max(0, m_charset->currentIndex()));
    return f;
}

void TextSteps::setFormat(const core::TextFormat &f)
{
    // m_quiet stays set through every setter below. The toggles, spin box values and text edits
    // therefore reach controlChanged without emitting, and the final call emits exactly once.
    m_quiet = true;
    (f.keywordRecords ? m_recordKeyWord : m_recordRows)->setChecked(true);
    m_rowSeperation->setText(toQString(f.keyword));
    m_ignoreFirst->setChecked(f.ignoreFirst);
    (f.fixedWidths ? m_colsFixed : m_colsSeperated)->setChecked(true);
    m_seperation->setEditText(toQString(f.separator));
    for (int n = 0; n < core::kTextFieldCount; ++n)
        m_widths[static_cast<std::size_t>(n)]->setValue(f.widths[static_cast<std::size_t>(n)]);
    m_quotes->setChecked(f.quotes);
    m_charset->setCurrentIndex(static_cast<int>(f.charset));
    m_quiet = false;
    controlChanged();
}

void TextSteps::applyProposal(const core::FormatProposal &proposal)
{
    // A proposal always selects one record per line. It leaves the keyword, ignore-first, the
    // widths and the charset as they were, and it can turn quotes on but never off.
    m_quiet = true;
    m_recordRows->setChecked(true);
    if (proposal.fixedWidths) {
        m_colsFixed->setChecked(true);
    } else {
        m_colsSeperated->setChecked(true);
        // The separator is set only for separated fields. In fixed mode the previous widths stay
        // in the spin boxes.
        m_seperation->setEditText(toQString(proposal.separator));
    }
    // Fields quoted over several lines are records only with the quotes honoured.
    if (proposal.quotes)
        m_quotes->setChecked(true);
    m_quiet = false;
    controlChanged();
}

void TextSteps::clearPreview()
{
    m_preview1->clear();
    m_preview2->clear();
    m_charsetInfo->clear();
}

void TextSteps::showPreview(const core::TextPreview &preview)
{
    // Updates are held off while both lists are rebuilt and turned back on at the end, so the
    // lists redraw once.
    m_preview1->setUpdatesEnabled(false);
    m_preview2->setUpdatesEnabled(false);
    clearPreview();
    for (const std::string &record : preview.records)
        m_preview1->addItem(toQString(record));
    // The rows are collected first and then added to the tree in a single call.
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(preview.rows.size()));
    for (const auto &row : preview.rows) {
        QStringList cells;
        for (const std::string &value : row)
            cells << toQString(value);
        items << new QTreeWidgetItem(cells);
    }
    m_preview2->addTopLevelItems(items);
    QString info;
    // A failed status shows its message. With the automatic charset, the detected one is named
    // instead: for example, preview.charset of index 2 gives "Gelesen als UTF-8.". With an
    // explicitly chosen charset, info starts empty.
    if (!preview.status)
        info = toQString(preview.status.message());
    else if (m_charset->currentIndex() == 0)
        info = QStringLiteral("Gelesen als %1.").arg(QString::fromUtf8(kCharsetItems[static_cast<int>(preview.charset)]));
    // The replacement note is appended only after a successful read. Its leading space separates
    // it from a charset note.
    if (preview.status && preview.replacedCharacters > 0)
        info += QStringLiteral(" %1 Zeichen ohne Windows-1252-Form werden durch \"?\" ersetzt.")
                    .arg(preview.replacedCharacters);
    // Trimming drops the leading space when the replacement note is the only text.
    m_charsetInfo->setText(info.trimmed());
    m_preview1->setUpdatesEnabled(true);
    m_preview2->setUpdatesEnabled(true);
}

} // namespace kiv::app
