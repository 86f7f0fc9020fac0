#include "addbookdialog.h"

namespace kiv::app {

AddBookDialog::AddBookDialog(core::Lexicon &lexicon, std::string programFolder, QWidget *parent)
    : QDialog(parent), m_lexicon(lexicon), m_programFolder(std::move(programFolder))
{
}

core::AddBookResult AddBookDialog::run(QWidget *, core::Lexicon &, const std::string &) { return {}; }
void AddBookDialog::speedButton1Click() {}
void AddBookDialog::buttonOkClick() {}

} // namespace kiv::app
