#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// The character styles a topic can carry.
struct CharStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharStyle &) const = default;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Color &) const = default;
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kBlue{0, 0, 255};
inline constexpr Color kRed{255, 0, 0};

struct CharFormat {
    CharStyle style;
    int size = 10; // points
    Color color;

    bool operator==(const CharFormat &) const = default;
};

// The attributes of a selection: the values of its first character, and for each attribute
// whether every selected character has the same value.
struct SelectionFormat {
    CharFormat format;
    bool boldUniform = true;
    bool italicUniform = true;
    bool underlineUniform = true;
    bool sizeUniform = true;
    bool colorUniform = true;
};

// Which character attributes a run must keep equal.
struct AttributeMask {
    bool bold = true;
    bool italic = true;
    bool underline = true;
    bool size = true;
    bool color = true;
};

// Whether two formats agree in the masked attributes.
bool sameMasked(const CharFormat &a, const CharFormat &b, const AttributeMask &mask);

enum class Alignment { Left, Center, Right };
enum class Numbering { None, Bullet };

struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    Numbering numbering = Numbering::None;

    bool operator==(const ParagraphFormat &) const = default;
};

// The rich-text widget as the markup renderers and the converter see it: plain Windows-1252 text
// with character and paragraph attributes and one selection.
//
// Offsets count a paragraph break as two characters (CR LF), the way the plain text shows it,
// whatever the implementation stores. An offset that falls between the CR and the LF of a break
// counts as the offset of the CR. Out-of-range offsets are clamped to the text.
class RichText {
public:
    virtual ~RichText() = default;

    // The plain text, paragraphs separated by CR LF, and its length.
    virtual std::string text() const = 0;
    virtual int length() const = 0;

    virtual void setSelection(int start, int length) = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;

    // Replaces the selection with plain text and leaves the caret after it. CR LF, a lone CR
    // and a lone LF each become one paragraph break; new paragraphs take the attributes of the
    // paragraph they were split from, the inserted characters those of the character before them.
    virtual void replaceSelection(std::string_view text) = 0;

    // Attributes of the selected characters; for an empty selection, those of the character at
    // the caret (the paragraph mark on an empty paragraph), or of the last one at the end.
    virtual SelectionFormat selectionFormat() const = 0;
    // Setting attributes of an empty selection changes nothing.
    virtual void setSelectionStyle(CharStyle style) = 0;
    virtual void setSelectionSize(int points) = 0;
    virtual void setSelectionColor(Color color) = 0;

    // The paragraph that holds the selection start; setting touches every paragraph the
    // selection covers.
    virtual ParagraphFormat paragraphFormat() const = 0;
    virtual void setParagraphAlignment(Alignment alignment) = 0;
    virtual void setParagraphNumbering(Numbering numbering) = 0;

    // Paragraphs ("lines") by index, without their break; an empty text has one empty line.
    virtual int lineCount() const = 0;
    virtual std::string line(int index) const = 0;

    // Empties the text; the one paragraph left keeps no attributes.
    virtual void clear() = 0;

    // The end of the longest run that starts at `start`, stays below `limit` and keeps the
    // masked attributes equal; may move the selection. This version asks selections of growing
    // size, so a run costs a few queries over about twice its length; a widget that can walk its
    // own runs answers directly.
    virtual int runEnd(int start, int limit, AttributeMask mask);
};

// The end of the longest run that starts at `start`, stays below `limit` and keeps the masked
// attributes equal (RichText::runEnd). Reading a text run by run costs time linear in its length.
int uniformRunEnd(RichText &doc, int start, int limit, AttributeMask mask);

} // namespace kiv::core
