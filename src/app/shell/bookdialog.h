#pragma once

#include "core/shell/bookdialogrules.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv::core {
class Book;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

// The book dialog: creates a book ("Neues Buch anlegen") or edits the header of one
// ("Eigenschaften"), with the link options and the file name under "Optionen".
//
// Use: BookDialog::run(parent, lexicon, book, newBookMode, groupCaptions, programFolder, &changed)
// shows it modally and, on OK, stores the values in `book` and returns true; `changed` tells
// whether name, symbol or category changed (the library pane must then be rebuilt). A dialog kept
// for the whole run works the same way: setBook(...) then exec(); after OK read changed().
// `groupCaptions` are the category bar's group captions in bar order; `programFolder` ends with
// a separator. In new-book mode the book is not added to the library; the caller does that.
class BookDialog : public QDialog {
    Q_OBJECT

public:
    explicit BookDialog(QWidget *parent = nullptr);

    static bool run(QWidget *parent, const core::Lexicon &lexicon, core::Book &book, bool newBookMode,
                    const std::vector<std::string> &groupCaptions, const std::string &programFolder,
                    bool *changed = nullptr);

    // The dialog's show step: takes the book and mode and fills every control from the book.
    void setBook(core::Book &book, bool newBookMode, const core::Lexicon &lexicon,
                 const std::vector<std::string> &groupCaptions, const std::string &programFolder);

    // What the controls hold now, with the pending file name.
    core::BookDialogValues values() const;
    const std::vector<std::string> &categoryItems() const { return m_items; }
    // After OK: whether name, symbol or category changed.
    bool changed() const { return m_changed; }
    bool optionsShown() const;

    // The controls, for tests.
    QLabel *heading() const { return m_heading; }
    QLineEdit *editName() const { return m_editName; }
    QComboBox *category() const { return m_category; }
    QLineEdit *editNewCategory() const { return m_editNewCategory; }
    QComboBox *symbolList() const { return m_symbolList; }
    QPushButton *optionsButton() const { return m_optionsButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QCheckBox *linkIntra() const { return m_linkIntra; }
    QCheckBox *linkOut() const { return m_linkOut; }
    QCheckBox *linkIn() const { return m_linkIn; }
    QLabel *showFilename() const { return m_showFilename; }

    // "Optionen": shows or hides the lower part.
    void toggleOptions();
    // OK: stores the values in the book and closes with the result OK.
    void buttonOkClick();

private:
    void editNameChange();
    void categoryChange();
    void showFileName();

    core::Book *m_book = nullptr;
    const core::Lexicon *m_lexicon = nullptr;
    bool m_newBookMode = false;
    bool m_filling = false;
    bool m_changed = false;
    std::string m_programFolder;
    std::string m_pendingFileName;
    std::vector<std::string> m_items;
    bool m_structured = false;
    std::int32_t m_originalSymbol = 0;

    QLabel *m_heading = nullptr;
    QLineEdit *m_editName = nullptr;
    QComboBox *m_category = nullptr;
    QLineEdit *m_editNewCategory = nullptr;
    QComboBox *m_symbolList = nullptr;
    QPushButton *m_optionsButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QGroupBox *m_linkGroup = nullptr;
    QCheckBox *m_linkIntra = nullptr;
    QCheckBox *m_linkOut = nullptr;
    QCheckBox *m_linkIn = nullptr;
    QGroupBox *m_fileGroup = nullptr;
    QLabel *m_showFilename = nullptr;
};

} // namespace kiv::app
