#pragma once

#include "core/import/textformat.h"
#include "core/import/textpreview.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

namespace kiv::app {

// The controls of the wizard's steps 1 and 2 for a text source: how records and fields are
// separated, and the two preview lists. Every change of them is reported as changed().
class TextSteps : public QObject {
    Q_OBJECT

public:
    TextSteps(QWidget *step1, QWidget *step2, QObject *parent = nullptr);

    core::TextFormat format() const;
    // Sets the controls without reporting each change; one changed() follows.
    void setFormat(const core::TextFormat &format);
    // Opening a text source: lines, and the proposed field separation.
    void applyProposal(const core::FormatProposal &proposal);
    void showPreview(const core::TextPreview &preview);
    void clearPreview();

    // The controls, for the wizard and for tests.
    QRadioButton *recordRows() const { return m_recordRows; }
    QRadioButton *recordKeyWord() const { return m_recordKeyWord; }
    QLineEdit *rowSeperation() const { return m_rowSeperation; }
    QCheckBox *recordIgnoreFirst() const { return m_ignoreFirst; }
    QCheckBox *quotes() const { return m_quotes; }
    QComboBox *charsetBox() const { return m_charset; }
    QListWidget *previewList1() const { return m_preview1; }
    QLabel *charsetInfo() const { return m_charsetInfo; }
    QRadioButton *colsSeperated() const { return m_colsSeperated; }
    QComboBox *seperation() const { return m_seperation; }
    QRadioButton *colsFixed() const { return m_colsFixed; }
    QSpinBox *widthBox(int n) const { return m_widths[static_cast<std::size_t>(n - 1)]; }
    QTreeWidget *previewList2() const { return m_preview2; }

signals:
    // SeperationChange: any control of steps 1 and 2 changed.
    void changed();

private:
    void controlChanged();
    void updateRowSeperation();

    QRadioButton *m_recordRows;
    QRadioButton *m_recordKeyWord;
    QLineEdit *m_rowSeperation;
    QCheckBox *m_ignoreFirst;
    QCheckBox *m_quotes;
    QComboBox *m_charset;
    QListWidget *m_preview1;
    QLabel *m_charsetInfo;
    QRadioButton *m_colsSeperated;
    QComboBox *m_seperation;
    QRadioButton *m_colsFixed;
    std::array<QSpinBox *, core::kTextFieldCount> m_widths{};
    QTreeWidget *m_preview2;
    bool m_quiet = false;
};

} // namespace kiv::app
