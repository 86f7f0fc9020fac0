#pragma once

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/import/importjob.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace kiv::app {

// The wizard's step 0: the source file and what to do with its records (a new book, or a book of
// the library to add to or to replace). Every change of its controls is reported as changed().
class SourceStep : public QObject {
    Q_OBJECT

public:
    SourceStep(QWidget *page, QObject *parent = nullptr);

    // The file chooser behind "..."; without one, the system's file dialog.
    void setOpenFile(std::function<std::optional<QString>()> openFile) { m_openFile = std::move(openFile); }

    // The books of the library by name in both lists, `currentBook` chosen in each.
    void fillBookLists(const core::Lexicon &lexicon, core::Book *currentBook);
    core::ImportMode mode() const;
    // The chosen book of the mode; none for a new book.
    core::Book *targetBook() const;
    // Whether the mode has the book it needs.
    bool hasTarget() const;
    // Only the list of the chosen mode can be changed.
    void enableBookLists();

    QLineEdit *editFilename() const { return m_editFilename; }
    QRadioButton *modeNew() const { return m_modeNew; }
    QRadioButton *modeAdd() const { return m_modeAdd; }
    QRadioButton *modeReplace() const { return m_modeReplace; }
    QComboBox *comboBox3() const { return m_comboBox3; }
    QComboBox *comboBox4() const { return m_comboBox4; }

signals:
    void changed();

private:
    void browseClick();
    static core::Book *chosenBook(const QComboBox *box);

    QWidget *m_page;
    std::function<std::optional<QString>()> m_openFile;
    QLineEdit *m_editFilename;
    QToolButton *m_browse;
    QRadioButton *m_modeNew;
    QRadioButton *m_modeAdd;
    QRadioButton *m_modeReplace;
    QComboBox *m_comboBox3;
    QComboBox *m_comboBox4;
};

} // namespace kiv::app
