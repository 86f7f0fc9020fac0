/*
 * Reads and switches bold and italic for the formatting bar. With a selection it works through the
 * rich-text part's selection format. With nothing selected it works through the edit's current
 * character format, which is the format the next typed character gets. applyStyleSwitch reads the
 * selection's attributes through selectionAttributes before it sets the next style.
 */
#include "styleswitch.h"

#include "helprichedit.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>

namespace kiv::app {

core::SelectionFormat selectionAttributes(HelpRichEdit &edit)
{
    core::SelectionFormat sel = edit.richText().selectionFormat();
    if (!edit.textCursor().hasSelection()) {
        const QTextCharFormat typing = edit.currentCharFormat();
        // A weight above Medium counts as bold. The uniformity flags in sel still come from the
        // rich text as it stands.
        sel.format.style = core::CharStyle{typing.fontWeight() > QFont::Medium, typing.fontItalic(), typing.fontUnderline()};
    }
    return sel;
}

StyleSwitched applyStyleSwitch(HelpRichEdit &edit, StyleSwitch style)
{
    if (edit.isReadOnly())
        return StyleSwitched::Nothing;
    if (!edit.textCursor().hasSelection()) {
        const QTextCharFormat typing = edit.currentCharFormat();
        QTextCharFormat change;
        switch (style) {
        case StyleSwitch::Bold:
            // This is the same weight test as in selectionAttributes, so the switch flips whatever
            // the bar shows.
            change.setFontWeight(typing.fontWeight() > QFont::Medium ? QFont::Normal : QFont::Bold);
            break;
        case StyleSwitch::Italic:
            change.setFontItalic(!typing.fontItalic());
            break;
        }
        edit.mergeCurrentCharFormat(change);
        edit.setTypingStyleSwitched(true);
        return StyleSwitched::TypingStyle;
    }
    const core::SelectionFormat sel = selectionAttributes(edit);
    core::CharStyle next = sel.format.style;
    switch (style) {
    case StyleSwitch::Bold:
        if (!sel.boldUniform)
            next = core::CharStyle{true, false, false}; // a mixed selection becomes bold alone
        else
            next.bold = !next.bold;
        break;
    case StyleSwitch::Italic:
        // Italic goes off only when the whole selection is italic. A mixed or plain selection
        // becomes italic.
        next.italic = !(sel.italicUniform && sel.format.style.italic);
        break;
    }
    edit.richText().setSelectionStyle(next);
    return StyleSwitched::Selection;
}

} // namespace kiv::app
