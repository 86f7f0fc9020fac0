#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace kiv::app::wizard {

// A label at a fixed place on a wizard page, bold for headings.
inline QLabel *label(const QString &text, QWidget *parent, int x, int y, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->move(x, y);
    return l;
}

// Previews show what was read on grey, apart from what the user edits.
inline void greyBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(224, 224, 224));
    w->setPalette(p);
}

} // namespace kiv::app::wizard
