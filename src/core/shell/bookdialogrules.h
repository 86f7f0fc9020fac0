#pragma once

#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// The rules of the book dialog ("Neues Buch" and "Eigenschaften ...") without its widgets.
// Texts are Windows-1252.

inline constexpr const char *kNewCategoryItem = "< neue Kategorie anlegen >";

// "Eigenschaften" for a book with a name, else "Neues Buch anlegen": heading and window caption.
std::string bookDialogHeading(const Book &book);

// The category list: the category bar's captions in bar order; when that makes fewer than three,
// "Kontakte", "Termine" and "Notizen", each unless present (ignoring letter case); then the item
// that asks for a new category.
std::vector<std::string> bookDialogCategories(const std::vector<std::string> &groupCaptions);
// The item equal to `category` ignoring letter case, or -1 (always so for an empty category).
int bookDialogCategoryIndex(const std::vector<std::string> &items, const std::string &category);

// What the dialog's controls hold.
struct BookDialogValues {
    std::string name;
    int categoryIndex = -1; // chosen item of the category list, -1 for none
    std::string newCategory; // the new-category edit
    int symbol = 0;
    bool linkIntra = true;
    bool linkOut = true;
    bool linkIn = true;
    bool structured = false;
    std::string fileName; // the pending file name that OK stores
};

// The new-category edit shows exactly while the last item is chosen.
bool newCategoryEditShown(const std::vector<std::string> &items, int categoryIndex);
// OK needs a name and a category: a chosen item, and a typed name for a new category.
bool bookDialogOkEnabled(const std::vector<std::string> &items, const BookDialogValues &values);
// Whether name, symbol or category change, so that the library pane must be rebuilt. Link
// options and structure do not count.
bool bookDialogChanged(const Book &book, const std::vector<std::string> &items, const BookDialogValues &values);
// OK: name, category and symbol through the book's setters (which mark it modified), the file
// name, the structure, and the link options (which do not mark it).
void applyBookDialog(Book &book, const std::vector<std::string> &items, const BookDialogValues &values);

// The pending file name of a new book for a typed name.
std::string newBookFileName(const Lexicon &lexicon, const std::string &programFolder, const std::string &name);

// The "Optionen" button: the client height that shows or hides the lower part.
int bookDialogOptionsHeight(int clientHeight);

} // namespace kiv::core
