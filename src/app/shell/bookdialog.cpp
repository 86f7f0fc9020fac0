#include "bookdialog.h"

namespace kiv::app {

BookDialog::BookDialog(QWidget *parent) : QDialog(parent) {}

bool BookDialog::run(QWidget *, const core::Lexicon &, core::Book &, bool, const std::vector<std::string> &,
                     const std::string &, bool *changed)
{
    if (changed)
        *changed = false;
    return false;
}

void BookDialog::setBook(core::Book &, bool, const core::Lexicon &, const std::vector<std::string> &,
                         const std::string &)
{
}

core::BookDialogValues BookDialog::values() const { return {}; }
bool BookDialog::optionsShown() const { return false; }
void BookDialog::toggleOptions() {}
void BookDialog::buttonOkClick() {}
void BookDialog::editNameChange() {}
void BookDialog::categoryChange() {}
void BookDialog::showFileName() {}

} // namespace kiv::app
