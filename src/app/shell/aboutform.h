#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace kiv::app {

// "Über Kiv !": the about picture, the version "Kiv! V1.02", the maker's address as a link, OK.
//
// Use: AboutForm::run(parent) shows it modally; it is made for one use.
class AboutForm : public QDialog {
    Q_OBJECT

public:
    // Opens an address with the system's handler; tests put their own here.
    using OpenUrlFn = std::function<void(const QString &url)>;

    // The address shown in the link label, without "http://".
    static constexpr const char *kWebAddress = "www.example.org/kiv";

    explicit AboutForm(QWidget *parent = nullptr);

    static void run(QWidget *parent);

    void setUrlOpener(OpenUrlFn opener) { m_openUrl = std::move(opener); }

    QLabel *picture() const { return m_picture; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QLabel *linkLabel() const { return m_linkLabel; }
    QPushButton *okButton() const { return m_okButton; }

    // The link label: opens "http://" + its text.
    void label1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_picture = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_linkLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    OpenUrlFn m_openUrl;
};

} // namespace kiv::app
