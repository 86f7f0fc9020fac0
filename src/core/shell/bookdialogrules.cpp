/*
 * Holds the rules of the book dialog: the category list it offers, when the new-category edit
 * shows, when OK is enabled, whether the values differ from the book, and how they are written
 * back. The list from bookDialogCategories always ends with kNewCategoryItem, and
 * isNewCategoryItem treats the last index as that item. An index outside the list selects no
 * category.
 */
#include "bookdialogrules.h"

#include "booklifecycle.h"

#include "core/engine/asciicase.h"
#include "core/engine/book.h"

namespace kiv::core {

namespace {

bool isNewCategoryItem(const std::vector<std::string> &items, int index)
{
    // The index >= 0 test matters for an empty list, where size minus one is -1 and -1 would
    // otherwise count as the last item.
    return index >= 0 && index == static_cast<int>(items.size()) - 1;
}

std::string chosenCategory(const std::vector<std::string> &items, const BookDialogValues &values)
{
    // An index out of range yields an empty category. The new-category item yields the typed text
    // instead of the item's own text.
    if (values.categoryIndex < 0 || values.categoryIndex >= static_cast<int>(items.size()))
        return {};
    if (isNewCategoryItem(items, values.categoryIndex))
        return values.newCategory;
    return items[static_cast<std::size_t>(values.categoryIndex)];
}

} // namespace

std::string bookDialogHeading(const Book &book)
{
    return book.name.empty() ? "Neues Buch anlegen" : "Eigenschaften";
}

std::vector<std::string> bookDialogCategories(const std::vector<std::string> &groupCaptions)
{
    std::vector<std::string> items = groupCaptions;
    // Presets are added only when there are fewer than three captions, and each is skipped if
    // compareTextAscii finds it already present. For example, ["Kontakte"] becomes Kontakte,
    // Termine, Notizen and then the new-category item.
    if (items.size() < 3) {
        for (const char *preset : {"Kontakte", "Termine", "Notizen"})
            if (bookDialogCategoryIndex(items, preset) < 0)
                items.emplace_back(preset);
    }
    items.emplace_back(kNewCategoryItem);
    return items;
}

int bookDialogCategoryIndex(const std::vector<std::string> &items, const std::string &category)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (compareTextAscii(items[i], category) == 0)
            return static_cast<int>(i);
    return -1;
}

bool newCategoryEditShown(const std::vector<std::string> &items, int categoryIndex)
{
    return isNewCategoryItem(items, categoryIndex);
}

bool bookDialogOkEnabled(const std::vector<std::string> &items, const BookDialogValues &values)
{
    if (values.categoryIndex < 0 || values.categoryIndex >= static_cast<int>(items.size()) || values.name.empty())
        return false;
    return !isNewCategoryItem(items, values.categoryIndex) || !values.newCategory.empty();
}

bool bookDialogChanged(const Book &book, const std::vector<std::string> &items, const BookDialogValues &values)
{
    // Here the item is compared byte for byte, unlike the compareTextAscii lookup in
    // bookDialogCategoryIndex.
    const bool itemMatches = values.categoryIndex >= 0 && values.categoryIndex < static_cast<int>(items.size()) &&
                             items[static_cast<std::size_t>(values.categoryIndex)] == book.category;
    // Only the name, the symbol and the category count. Choosing the new-category item always
    // counts as a change, even when the book's category equals that item's text.
    return !(values.name == book.name && values.symbol == book.symbol && itemMatches &&
             !newCategoryEditShown(items, values.categoryIndex));
}

void applyBookDialog(Book &book, const std::vector<std::string> &items, const BookDialogValues &values)
{
    book.setName(values.name);
    book.setCategory(chosenCategory(items, values));
    book.setSymbol(values.symbol);
    book.fileName = values.fileName;
    book.setStructured(values.structured);
    book.linkIntra = values.linkIntra;
    book.linkIn = values.linkIn;
    book.linkOut = values.linkOut;
}

std::string newBookFileName(const Lexicon &lexicon, const std::string &programFolder, const std::string &name)
{
    return uniqueBookFileName(lexicon, programFolder, name);
}

// The options area is 330 high when the client area is at most 300, and 157 otherwise.
int bookDialogOptionsHeight(int clientHeight) { return clientHeight <= 300 ? 330 : 157; }

} // namespace kiv::core
