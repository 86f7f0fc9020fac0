/*
 * Saves and restores the back and forward lists through the settings store. Each item is written
 * as a numbered pair of keys, such as "Back0Book" and "Back0Title", and "BackCount" holds the
 * number of items written. Reading turns each pair back into an EntryID by searching the loaded
 * library.
 */
#include "historystore.h"

#include "navigationhistory.h"
#include "settingsstore.h"

#include "core/engine/lexicon.h"

#include <string>
#include <vector>

namespace kiv::core {
namespace {

const std::string kSection = "History";
// More than this many items in a list can only come from a damaged store.
constexpr int kMaxStored = 100;

std::string baseName(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void writeList(SettingsStore &store, const Lexicon &lexicon, const std::string &prefix, const std::vector<EntryID> &ids)
{
    // Only the items actually written are numbered, so the stored keys have no gaps and readList
    // can rely on the count.
    int count = 0;
    for (EntryID id : ids) {
        const Book *book = lexicon.bookOf(id);
        if (!book || book->fileName.empty() || !isLiveEntry(lexicon, id))
            continue;
        const std::string key = prefix + std::to_string(count++);
        store.writeString(kSection, key + "Book", baseName(book->fileName));
        store.writeString(kSection, key + "Title", book->entryById(id)->title);
    }
    store.writeInteger(kSection, prefix + "Count", count);
}

// Only the first book that is not removed and has that base name is searched. A title missing
// there gives 0, even if a later book with the same base name holds it.
EntryID find(const Lexicon &lexicon, const std::string &file, const std::string &title)
{
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book &book = *lexicon.book(slot);
        if (book.removed || book.fileName.empty() || baseName(book.fileName) != file)
            continue;
        for (int i = 0; i < book.entryCount(); ++i) {
            const Entry &e = *book.entryAt(i);
            if (!e.deleted && e.title == title)
                return book.idOfIndex(i);
        }
        return 0;
    }
    return 0;
}

std::vector<EntryID> readList(SettingsStore &store, const Lexicon &lexicon, const std::string &prefix)
{
    std::vector<EntryID> ids;
    const int count = store.readInteger(kSection, prefix + "Count").value_or(0);
    // The stored count is capped at kMaxStored, and a pair that lacks either key is skipped.
    for (int i = 0; i < count && i < kMaxStored; ++i) {
        const std::string key = prefix + std::to_string(i);
        const std::optional<std::string> file = store.readString(kSection, key + "Book");
        const std::optional<std::string> title = store.readString(kSection, key + "Title");
        // An item that finds no entry stays in the list as 0, so the other items keep their
        // places.
        if (file && title)
            ids.push_back(find(lexicon, *file, *title));
    }
    return ids;
}

} // namespace

void saveHistory(const NavigationHistory &history, const Lexicon &lexicon, SettingsStore &store)
{
    writeList(store, lexicon, "Back", history.back());
    writeList(store, lexicon, "Forward", history.forward());
}

void restoreHistory(NavigationHistory &history, const Lexicon &lexicon, SettingsStore &store)
{
    // When neither count key is present, nothing was ever saved, and the current history is left
    // as it is.
    if (!store.readInteger(kSection, "BackCount") && !store.readInteger(kSection, "ForwardCount"))
        return;
    const std::vector<EntryID> back = readList(store, lexicon, "Back");
    const std::vector<EntryID> forward = readList(store, lexicon, "Forward");
    bool any = false;
    for (EntryID id : back)
        any = any || id != 0;
    for (EntryID id : forward)
        any = any || id != 0;
    // The lists are handed to the history only when at least one item found an entry.
    if (any)
        history.restore(back, forward);
}

} // namespace kiv::core
