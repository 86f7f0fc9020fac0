#pragma once

#include "core/shell/setupdialogrules.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kiv::app {

// The running state the settings dialog shows and changes.
struct SetupValues {
    core::ToolBarLook look;
    bool autoSave = true;
    int autoSaveMinutes = 10; // may lie outside 1 to 60 while the minutes field is being typed in
    bool minimizeToTray = false;
};

// "Einstellungen": every control acts at once through the signals below, so there is only OK.
//
// Use: keep one dialog for the run, connect its signals to the window, then for each opening
// call setValues(running state) and exec(). The window applies toolBarLookChanged without
// adjusting the control bar's row height, and autoSaveChanged through core::autoSaveIntervalMs
// (0 minutes while typing means the timer never fires).
class SetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit SetupDialog(QWidget *parent = nullptr);

    // The show step: the controls take the running state; nothing is signalled.
    void setValues(const SetupValues &values);
    const SetupValues &values() const { return m_values; }

    QCheckBox *largeIcons() const { return m_largeIcons; }
    QRadioButton *captionsNone() const { return m_radioButton1; }   // "keine"
    QRadioButton *captionsBelow() const { return m_radioButton2; }  // "unterhalb der Symbole"
    QRadioButton *captionsBeside() const { return m_radioButton3; } // "neben den Symbolen"
    QCheckBox *autoSave() const { return m_autoSave; }
    QSpinBox *autoSaveMinutes() const { return m_autoSaveMinutes; }
    QCheckBox *minimizeToTray() const { return m_minimizeToTray; }
    QPushButton *okButton() const { return m_okButton; }

signals:
    void toolBarLookChanged(const kiv::core::ToolBarLook &look);
    void autoSaveChanged(bool running, int minutes);
    void minimizeToTrayChanged(bool flag);

private:
    void captionModeChosen(core::CaptionMode mode);
    void minutesTyped(const QString &text);
    void minutesFinished();

    SetupValues m_values;
    bool m_filling = false;

    QCheckBox *m_largeIcons = nullptr;
    QRadioButton *m_radioButton1 = nullptr;
    QRadioButton *m_radioButton2 = nullptr;
    QRadioButton *m_radioButton3 = nullptr;
    QCheckBox *m_autoSave = nullptr;
    QSpinBox *m_autoSaveMinutes = nullptr;
    QCheckBox *m_minimizeToTray = nullptr;
    QPushButton *m_okButton = nullptr;
};

} // namespace kiv::app
