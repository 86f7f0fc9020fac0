/*
 * Provides shared helpers for main-window tests. The fixture points native QSettings and the
 * KIV_HOME library folder at temporary folders of its own, then starts the window with handlers
 * that record message boxes, answer questions from a flag and skip dialogs. writeBook writes a
 * book file that a test places in the library before starting the window. waitFor pumps the event
 * loop until a condition holds. SetUp must run before startWindow so the window reads the
 * temporary folders.
 */
#pragma once

#include "app/shell/mainwindow.h"
#include "app/shell/qsettingsstore.h"

#include "core/engine/book.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kiv::test {

struct ShownMessage {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

struct BookFields {
    std::string name;
    std::string category;
    std::vector<std::string> titles;
    bool structured = false;
    bool mayChange = true;
    int symbol = 2;
};

// Each title becomes one entry whose text is "Text von" followed by the title. A failing ASSERT
// here ends only this helper, not the calling test.
inline void writeBook(const std::string &path, const BookFields &fields)
{
    core::Book book;
    book.name = fields.name;
    book.category = fields.category;
    book.symbol = fields.symbol;
    book.structured = fields.structured;
    book.mayChange = fields.mayChange;
    for (const std::string &title : fields.titles) {
        auto e = book.makeEntry();
        e->title = title;
        e->text = "Text von " + title;
        ASSERT_TRUE(book.addEntry(std::move(e)));
    }
    ASSERT_TRUE(book.writeToFile(path));
}

// Runs the event loop until `done` holds or ten seconds have passed.
template <typename Pred>
bool waitFor(Pred done)
{
    QElapsedTimer clock;
    clock.start();
    // Each processEvents call is capped at 20 ms, so the condition and the clock are checked
    // often.
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // done() is evaluated once more, so a condition that became true during the last pass still
    // counts as success.
    return done();
}

// A library folder (KIV_HOME) and a settings folder of its own for each test; message boxes and
// questions are recorded instead of shown.
class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings path has to be set before the window creates any QSettings, otherwise it
        // would read the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settingsDir.path()));
        setenv("KIV_HOME", m_library.path().c_str(), 1);
    }
    void TearDown() override
    {
        // Closing before the reset lets the window's close handling run while KIV_HOME still
        // points at the test library.
        if (m_window)
            m_window->close();
        m_window.reset();
        unsetenv("KIV_HOME");
    }

    app::MainWindow &startWindow(std::unique_ptr<core::SettingsStore> store = std::make_unique<app::QSettingsStore>())
    {
        m_window = std::make_unique<app::MainWindow>(std::move(store));
        m_window->setMessageBoxHandler([this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
            m_shown.push_back({icon, caption, text});
        });
        m_window->setQuestionHandler([this](const QString &, const QString &) { return m_answerYes; });
        // Dialogs are never run, so no test blocks on a modal window.
        m_window->setDialogRunner([](QDialog &) {});
        m_window->show();
        // EXPECT rather than ASSERT, so the window is returned even when loading times out.
        EXPECT_TRUE(waitFor([this] { return m_window->isLibraryLoaded(); }));
        return *m_window;
    }

    // Lets the idle handler run until it has nothing left to do.
    void settle()
    {
        waitFor([this] { return !m_window->idleWorkPending(); });
        // One more pass delivers events posted by the last piece of idle work.
        QCoreApplication::processEvents();
    }

    core::Book *bookNamed(const std::string &name) const
    {
        // Searches the book slots in order and returns the first book with that name, or nullptr
        // when none matches.
        for (int slot = 0; slot < m_window->lexicon()->bookCount(); ++slot)
            if (m_window->lexicon()->book(slot)->name == name)
                return m_window->lexicon()->book(slot);
        return nullptr;
    }

    TempDir m_settingsDir;
    TempDir m_library;
    // Members are destroyed in reverse order, so the window goes before the two temporary folders
    // it uses.
    std::unique_ptr<app::MainWindow> m_window;
    std::vector<ShownMessage> m_shown;
    bool m_answerYes = true;
};

} // namespace kiv::test
