/*
 * Builds the settings dialog as a fixed-size grid of labelled rows and turns each control change
 * straight into a signal, keeping its own copy of the running state in m_values. setValues fills
 * the controls with m_filling set, so every handler returns early and nothing is signalled while a
 * state is being shown. The caption radio buttons go through captionModeChosen. The minutes field
 * reports through minutesTyped, which signals only when the parsed number differs from the stored
 * one. When editing ends, minutesFinished clamps the stored number to the field's range.
 */
#include "setupdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace kiv::app {

namespace {

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Top alignment keeps the label level with the first row of its section rather than centred in
    // the cell.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Level with the first control of its row.
    label->setContentsMargins(0, 3, 0, 0);
    return label;
}

} // namespace

SetupDialog::SetupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    // The window gets only a title and a close button; with the layout's fixed size constraint the
    // user cannot resize it.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);

    m_largeIcons = new QCheckBox(QStringLiteral("große Symbole"), this);
    grid->addWidget(sectionLabel(QStringLiteral("Symbole:"), this), 0, 0);
    grid->addWidget(m_largeIcons, 0, 1);

    // All three buttons share this dialog as parent, so Qt keeps them mutually exclusive.
    m_radioButton1 = new QRadioButton(QStringLiteral("keine"), this);
    m_radioButton2 = new QRadioButton(QStringLiteral("unterhalb der Symbole"), this);
    m_radioButton3 = new QRadioButton(QStringLiteral("neben den Symbolen"), this);
    grid->addWidget(sectionLabel(QStringLiteral("Beschriftung:"), this), 1, 0);
    grid->addWidget(m_radioButton1, 1, 1);
    grid->addWidget(m_radioButton2, 2, 1);
    grid->addWidget(m_radioButton3, 3, 1);
    // Rows 4, 6 and 8 stay empty and only put a gap between the sections.
    grid->setRowMinimumHeight(4, 6);

    m_autoSave = new QCheckBox(QStringLiteral("AutoSave alle"), this);
    m_autoSaveMinutes = new QSpinBox(this);
    m_autoSaveMinutes->setRange(core::kMinAutoSaveMinutes, core::kMaxAutoSaveMinutes);
    // Leaving the field with a number out of range puts in the nearer bound, not the last value.
    m_autoSaveMinutes->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_autoSaveMinutes->setMinimumWidth(56);
    auto *minutesRow = new QHBoxLayout;
    minutesRow->setSpacing(6);
    minutesRow->addWidget(m_autoSave);
    minutesRow->addWidget(m_autoSaveMinutes);
    minutesRow->addWidget(new QLabel(QStringLiteral("Minuten"), this));
    minutesRow->addStretch(1);
    grid->addWidget(sectionLabel(QStringLiteral("Speichern:"), this), 5, 0);
    grid->addLayout(minutesRow, 5, 1);
    grid->setRowMinimumHeight(6, 6);

    m_minimizeToTray = new QCheckBox(QStringLiteral("Minimiert als Symbol in der Taskleiste"), this);
    grid->addWidget(sectionLabel(QStringLiteral("Sonstiges:"), this), 7, 0);
    grid->addWidget(m_minimizeToTray, 7, 1);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    m_okButton->setMinimumWidth(80);
    grid->setRowMinimumHeight(8, 10);
    grid->addWidget(m_okButton, 9, 0, 1, 2, Qt::AlignRight);

    // The whole look is emitted, not just the flag, so the receiver always gets a complete state.
    connect(m_largeIcons, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_values.look.largeIcons = on;
        emit toolBarLookChanged(m_values.look);
    });
    // Builds one handler per mode. Checking a button also unchecks the previous one, and that
    // button's toggled(false) is ignored, so a change signals once.
    const auto onRadio = [this](core::CaptionMode mode) {
        return [this, mode](bool checked) {
            if (checked)
                captionModeChosen(mode);
        };
    };
    connect(m_radioButton1, &QRadioButton::toggled, this, onRadio(core::CaptionMode::None));
    connect(m_radioButton2, &QRadioButton::toggled, this, onRadio(core::CaptionMode::Below));
    connect(m_radioButton3, &QRadioButton::toggled, this, onRadio(core::CaptionMode::Beside));
    // The minutes sent along are the stored ones, which may still be an unclamped number typed a
    // moment ago.
    connect(m_autoSave, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_values.autoSave = on;
        emit autoSaveChanged(m_values.autoSave, m_values.autoSaveMinutes);
    });
    // Every keystroke counts, also a number the field will not keep once it loses the focus.
    if (auto *edit = m_autoSaveMinutes->findChild<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, &SetupDialog::minutesTyped);
    // Arrow keys, the wheel and setValue arrive here. A keystroke reported both by textEdited and
    // by valueChanged signals only once, because whichever call comes second finds the number
    // already stored.
    connect(m_autoSaveMinutes, &QSpinBox::valueChanged, this,
            [this](int value) { minutesTyped(QString::number(value)); });
    connect(m_autoSaveMinutes, &QSpinBox::editingFinished, this, &SetupDialog::minutesFinished);
    connect(m_minimizeToTray, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_values.minimizeToTray = on;
        emit minimizeToTrayChanged(on);
    });
    // OK only closes the dialog; every change has already been sent.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void SetupDialog::setValues(const SetupValues &values)
{
    // setChecked and setValue below emit toggled and valueChanged; the flag makes those handlers
    // ignore them.
    m_filling = true;
    // m_values keeps the unclamped minutes, while the field shows only the clamped number.
    m_values = values;
    m_largeIcons->setChecked(values.look.largeIcons);
    switch (core::captionModeOf(values.look)) {
    case core::CaptionMode::None:
        m_radioButton1->setChecked(true);
        break;
    case core::CaptionMode::Below:
        m_radioButton2->setChecked(true);
        break;
    case core::CaptionMode::Beside:
        m_radioButton3->setChecked(true);
        break;
    }
    m_autoSave->setChecked(values.autoSave);
    // The field can show only 1 to 60; the running period stays as it is until the user acts.
    m_autoSaveMinutes->setValue(core::clampAutoSaveMinutes(values.autoSaveMinutes));
    m_minimizeToTray->setChecked(values.minimizeToTray);
    m_filling = false;
}

void SetupDialog::captionModeChosen(core::CaptionMode mode)
{
    if (m_filling)
        return;
    core::applyCaptionMode(m_values.look, mode);
    emit toolBarLookChanged(m_values.look);
}

// Parses the text with the core rule and signals only on a change, together with the current
// on/off flag.
void SetupDialog::minutesTyped(const QString &text)
{
    if (m_filling)
        return;
    const int minutes = core::autoSaveMinutesFromText(text.toStdString());
    if (minutes == m_values.autoSaveMinutes)
        return;
    m_values.autoSaveMinutes = minutes;
    emit autoSaveChanged(m_values.autoSave, minutes);
}

// The final call reports the clamped number when the field already showed it, so no valueChanged
// came. When setValue did report it, this call finds the number unchanged and emits nothing.
void SetupDialog::minutesFinished()
{
    if (m_filling)
        return;
    const int minutes = core::clampAutoSaveMinutes(m_values.autoSaveMinutes);
    if (m_autoSaveMinutes->value() != minutes)
        m_autoSaveMinutes->setValue(minutes); // reports the new value through valueChanged
    minutesTyped(QString::number(minutes));
}

} // namespace kiv::app
