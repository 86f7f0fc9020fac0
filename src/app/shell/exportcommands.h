#pragma once

#include <QObject>

namespace kiv::app {

class BookNavigator;
class SaveCommands;
struct ShellParts;

// The ways a book leaves the program: publishing, "Speichern unter...", the help source, the
// library as a website, printing and PDF. Each checks what it needs and hands over to its flow.
class ExportCommands : public QObject {
    Q_OBJECT

public:
    ExportCommands(ShellParts &parts, BookNavigator &navigator, SaveCommands &saves);

    void filePublishExecute();
    void fileExportExecute();
    void fileExportHelpExecute();
    void fileExportHtmlExecute();
    // "Drucken..." or "Als PDF speichern...".
    void printExecute(bool pdf);

private:
    ShellParts &m_parts;
    BookNavigator &m_navigator;
    SaveCommands &m_saves;
};

} // namespace kiv::app
