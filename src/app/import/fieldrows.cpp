/*
 * Builds one row of controls per field in two scroll areas. The conditions page gets a caption,
 * "=" and a condition edit; the targets page gets a caption, a target combo, prefix and suffix
 * edits and, for numeric fields, an editable number-format combo. addFieldRow() places row n at a
 * fixed pitch, collect() turns the rows into an ImportMapping, apply() writes a mapping back into
 * them, and clear() deletes every control. After each change resizeContents() sizes both content
 * widgets to the row count so the areas can scroll.
 */
#include "fieldrows.h"

#include "app/shell/qtcodec.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace kiv::app {
namespace {

// Vertical distance in pixels from one row to the next.
constexpr int kRowPitch = 25;
// Margin above the first row; resizeContents adds it below the last row as well.
constexpr int kTop = 4;

QWidget *contentsOf(QScrollArea *area)
{
    auto *w = new QWidget;
    area->setWidget(w);
    // Not resizable, so the widget keeps the size resizeContents gives it, and a list taller than
    // the area scrolls.
    area->setWidgetResizable(false);
    return w;
}

} // namespace

FieldRows::FieldRows(QScrollArea *conditionArea, QScrollArea *targetArea, QObject *parent)
    : QObject(parent), m_conditionContents(contentsOf(conditionArea)), m_targetContents(contentsOf(targetArea))
{
    resizeContents();
}

void FieldRows::addFieldRow(int n, const QString &caption, int defaultTarget, bool numeric)
{
    // Row numbers below 1 are ignored.
    if (n < 1)
        return;
    // The vector only grows. Adding row 5 to an empty list also creates rows 1 to 4 with null
    // controls, which collect and apply skip and the accessors return as null.
    if (static_cast<int>(m_rows.size()) < n)
        m_rows.resize(static_cast<std::size_t>(n));
    Row &row = m_rows[static_cast<std::size_t>(n - 1)];
    // Example: row 3 sits at y = 4 + 25 * 2 = 54.
    const int y = kTop + kRowPitch * (n - 1);

    row.conditionCaption = new QLabel(caption, m_conditionContents);
    row.conditionCaption->setGeometry(10, y + 3, 90, 17);
    row.equals = new QLabel(QStringLiteral("="), m_conditionContents);
    row.equals->setGeometry(100, y + 3, 10, 17);
    row.condition = new QLineEdit(m_conditionContents);
    row.condition->setGeometry(110, y, 100, 22);

    row.targetCaption = new QLabel(caption, m_targetContents);
    row.targetCaption->setGeometry(10, y + 3, 95, 17);
    row.target = new QComboBox(m_targetContents);
    row.target->addItems({QStringLiteral("Titel"), QStringLiteral("Text"), QStringLiteral("- verwerfen -")});
    row.target->setGeometry(110, y + 1, 95, 22); // 2 pixels higher than the labels; wide enough for "- verwerfen -"
    // Any default outside 0..2, e.g. -1 or 5, selects index 2, "- verwerfen -".
    row.target->setCurrentIndex(defaultTarget >= 0 && defaultTarget <= 2 ? defaultTarget : 2);
    row.prefix = new QLineEdit(m_targetContents);
    row.prefix->setGeometry(210, y, 65, 22);
    row.suffix = new QLineEdit(m_targetContents);
    row.suffix->setGeometry(280, y, 65, 22);
    if (numeric) {
        row.format = new QComboBox(m_targetContents);
        row.format->setEditable(true);
        row.format->addItems({QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.00;(0.00)"),
                              QStringLiteral("#,##0"), QStringLiteral("#,##0.00"),
                              QStringLiteral("#,##0.00;(#,##0.00)"), QStringLiteral("0.000E+00"),
                              QStringLiteral("#.###E-0")});
        row.format->view()->setMinimumWidth(150); // the longest format in full
        row.format->setCurrentIndex(-1); // empty: the plain value until a format is chosen or typed
        row.format->setEditText(QString());
        row.format->setGeometry(350, y, 85, 22);
    }
    // Controls added to a parent that is already visible do not appear until show() is called on
    // them.
    for (QWidget *w : {static_cast<QWidget *>(row.conditionCaption), static_cast<QWidget *>(row.equals),
                       static_cast<QWidget *>(row.condition), static_cast<QWidget *>(row.targetCaption),
                       static_cast<QWidget *>(row.target), static_cast<QWidget *>(row.prefix),
                       static_cast<QWidget *>(row.suffix)})
        w->show();
    if (row.format)
        row.format->show();
    resizeContents();
}

void FieldRows::clear()
{
    // Deleting a null pointer does nothing, which covers the format box of non-numeric rows and
    // every control of gap rows.
    for (Row &row : m_rows)
        for (QWidget *w : {static_cast<QWidget *>(row.conditionCaption), static_cast<QWidget *>(row.equals),
                           static_cast<QWidget *>(row.condition), static_cast<QWidget *>(row.targetCaption),
                           static_cast<QWidget *>(row.target), static_cast<QWidget *>(row.prefix),
                           static_cast<QWidget *>(row.suffix), static_cast<QWidget *>(row.format)})
            delete w;
    m_rows.clear();
    resizeContents();
}

void FieldRows::resizeContents()
{
    // Example: 3 rows give a height of 8 + 75 = 83.
    const int height = kTop * 2 + kRowPitch * static_cast<int>(m_rows.size());
    m_conditionContents->resize(220, height);
    // Width 440 leaves room for the format box, which ends at x 435.
    m_targetContents->resize(440, height);
}

core::ImportMapping FieldRows::collect(int fieldCount, bool conditionsOn) const
{
    core::ImportMapping m = core::ImportMapping::allToTitle(fieldCount);
    m.conditionsOn = conditionsOn;
    // Every field starts as Discard, so fields beyond count(), and rows without controls, stay
    // discarded.
    for (core::FieldSetting &f : m.fields)
        f.target = core::ImportTarget::Discard;
    for (int n = 1; n <= fieldCount && n <= count(); ++n) {
        const Row &row = m_rows[static_cast<std::size_t>(n - 1)];
        core::FieldSetting &f = m.fields[static_cast<std::size_t>(n - 1)];
        if (row.target) {
            const int index = row.target->currentIndex();
            // The combo's order is used as the enum's order: indexes 0..2 cast straight to
            // ImportTarget, and -1 (nothing selected) becomes Discard.
            f.target = index >= 0 && index <= 2 ? static_cast<core::ImportTarget>(index) : core::ImportTarget::Discard;
            // The edit texts are converted to code page 1252 for the mapping.
            f.prefix = toCp1252(row.prefix->text());
            f.suffix = toCp1252(row.suffix->text());
            if (row.format)
                f.format = toCp1252(row.format->currentText());
        }
        if (row.condition)
            f.condition = toCp1252(row.condition->text());
    }
    return m;
}

void FieldRows::apply(const core::ImportMapping &mapping)
{
    // Only rows that exist and fields that the mapping has are touched; the rest keep their
    // values.
    for (int n = 1; n <= count() && n <= mapping.fieldCount(); ++n) {
        const Row &row = m_rows[static_cast<std::size_t>(n - 1)];
        const core::FieldSetting &f = mapping.fields[static_cast<std::size_t>(n - 1)];
        if (!row.target)
            continue;
        row.condition->setText(toQString(f.condition));
        // This reverses the cast in collect: the enum value is used as the combo index.
        row.target->setCurrentIndex(static_cast<int>(f.target));
        row.prefix->setText(toQString(f.prefix));
        row.suffix->setText(toQString(f.suffix));
        if (row.format)
            row.format->setEditText(toQString(f.format));
    }
}

// Each accessor returns null outside 1..count() and for gap rows.
QLineEdit *FieldRows::conditionEdit(int n) const { return n >= 1 && n <= count() ? m_rows[static_cast<std::size_t>(n - 1)].condition : nullptr; }
QComboBox *FieldRows::targetBox(int n) const { return n >= 1 && n <= count() ? m_rows[static_cast<std::size_t>(n - 1)].target : nullptr; }
QLineEdit *FieldRows::prefixEdit(int n) const { return n >= 1 && n <= count() ? m_rows[static_cast<std::size_t>(n - 1)].prefix : nullptr; }
QLineEdit *FieldRows::suffixEdit(int n) const { return n >= 1 && n <= count() ? m_rows[static_cast<std::size_t>(n - 1)].suffix : nullptr; }
QComboBox *FieldRows::formatBox(int n) const { return n >= 1 && n <= count() ? m_rows[static_cast<std::size_t>(n - 1)].format : nullptr; }

} // namespace kiv::app
