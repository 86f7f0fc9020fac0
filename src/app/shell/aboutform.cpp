#include "aboutform.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kiv::app {

AboutForm::AboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Über Kiv !"));
    // Together with the layout's SetFixedSize below, this keeps the box at its content size and
    // not resizable.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // White background and black text are set outright, not taken from the style, so the picture
    // always sits on white.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    m_picture = new QLabel(panel);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(200, 150);
    // Without its picture the box still opens: the panel just stays white.
    const QIcon about(QStringLiteral(":/icons/about.svg"));
    if (!about.isNull())
        m_picture->setPixmap(about.pixmap(QSize(200, 150), devicePixelRatio()));

    m_versionLabel = new QLabel(panel);
    m_versionLabel->setText(QStringLiteral("Kiv! V1.02"));
    QFont bold = m_versionLabel->font();
    bold.setBold(true);
    // 1.2 times the default size, so 9 pt becomes 10.8 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_versionLabel->setFont(bold);
    m_versionLabel->setAlignment(Qt::AlignCenter);

    m_linkLabel = new QLabel(QString::fromLatin1(kWebAddress), panel);
    QFont link = m_linkLabel->font();
    link.setUnderline(true);
    m_linkLabel->setFont(link);
    QPalette blue = m_linkLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_linkLabel->setPalette(blue);
    m_linkLabel->setCursor(Qt::PointingHandCursor);
    m_linkLabel->setAlignment(Qt::AlignCenter);
    m_linkLabel->setToolTip(QStringLiteral("http://") + m_linkLabel->text());
    m_linkLabel->installEventFilter(this);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 16, 24, 16);
    panelLayout->setSpacing(8);
    panelLayout->addWidget(m_picture);
    panelLayout->addWidget(m_versionLabel);
    panelLayout->addWidget(m_linkLabel);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    m_okButton->setMinimumWidth(80);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    m_openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
}

void AboutForm::run(QWidget *parent)
{
    // exec blocks until OK or the close button, and the form is destroyed when run returns.
    AboutForm form(parent);
    form.exec();
}

void AboutForm::label1Click()
{
    // An empty opener, as setUrlOpener with an empty function leaves it, makes the click do
    // nothing.
    if (m_openUrl)
        m_openUrl(QStringLiteral("http://") + m_linkLabel->text());
}

bool AboutForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release opens the link; returning true keeps the label from handling that
    // event any further.
    if (watched == m_linkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kiv::app
