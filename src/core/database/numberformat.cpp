/*
 * Formats a DecimalNumber with a picture of up to three sections, separated by semicolons outside
 * quotes: one for positive values, one for negative values and one for values that round to zero.
 * splitSections cuts the picture, and parseSection turns one section into tokens plus counts of
 * its placeholders. render walks those tokens and writes digits from the value rounded to the
 * section's decimals or significant digits. formatNumber chooses the section, and plainNumberText
 * writes every stored digit without a picture.
 */
#include "core/database/numberformat.h"

#include <cstdlib>
#include <vector>

namespace kiv::core {
namespace {

// Values this far from one are not numbers any stored column can hold; writing them out in
// full would only make huge strings.
constexpr int kMaxExponent = 400;

enum class TokenKind { Literal, IntDigit, Point, FracDigit, Exponent };

struct Token {
    TokenKind kind = TokenKind::Literal;
    std::string text;        // Literal
    char digit = '0';        // IntDigit, FracDigit: '0' or '#'
    bool alwaysSign = false; // Exponent: "E+"
    int exponentDigits = 0;  // Exponent: the "0"s after it
    char exponentLetter = 'E';

    static Token of(TokenKind kind, char digit = '0')
    {
        Token t;
        t.kind = kind;
        t.digit = digit;
        return t;
    }
};

struct Section {
    std::vector<Token> tokens;
    int intCount = 0;   // integer placeholders
    int minInt = 0;     // integer digits always written
    int maxDec = 0;     // decimal placeholders
    int minDec = 0;     // decimals always written
    bool grouping = false;
    bool scientific = false;
    bool hasPlaceholder = false;
};

// Quotes hide semicolons, and sections after the third are dropped.
std::vector<std::string_view> splitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    if (sections.size() > 3)
        sections.resize(3);
    return sections;
}

Section parseSection(std::string_view text)
{
    Section s;
    bool afterPoint = false;
    bool seenZero = false;
    // Counts the integer placeholders from the first '0' on, which becomes minInt: "#,##0" gives
    // 1, "#0#" gives 2.
    int intAfterFirstZero = 0;
    auto literal = [&](std::string_view t) {
        if (!s.tokens.empty() && s.tokens.back().kind == TokenKind::Literal)
            s.tokens.back().text += t;
        else
            {
            Token token;
            token.text = std::string(t);
            s.tokens.push_back(std::move(token));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Quoted text becomes one literal; an unclosed quote runs to the end of the section.
        if (c == '"' || c == '\'') {
            const std::size_t end = text.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            literal(text.substr(i + 1, stop - i - 1));
            i = stop;
        } else if ((c == '0' || c == '#') && !s.scientific) {
            s.hasPlaceholder = true;
            if (afterPoint) {
                s.tokens.push_back(Token::of(TokenKind::FracDigit, c));
                ++s.maxDec;
                // minDec is the position of the last '0' after the point: "0.0#0" has maxDec 3 and
                // minDec 3.
                if (c == '0')
                    s.minDec = s.maxDec;
            } else {
                s.tokens.push_back(Token::of(TokenKind::IntDigit, c));
                ++s.intCount;
                if (c == '0')
                    seenZero = true;
                if (seenZero)
                    ++intAfterFirstZero;
            }
        } else if (c == '.' && !afterPoint && !s.scientific) {
            afterPoint = true;
            s.tokens.push_back(Token::of(TokenKind::Point));
        } else if (c == ',' && !s.scientific) {
            if (!afterPoint)
                s.grouping = true;
        } else if ((c == 'E' || c == 'e') && !s.scientific && s.hasPlaceholder && i + 1 < text.size() &&
                   (text[i + 1] == '+' || text[i + 1] == '-')) {
            Token t = Token::of(TokenKind::Exponent);
            t.alwaysSign = text[i + 1] == '+';
            t.exponentLetter = c;
            i += 2;
            while (i < text.size() && text[i] == '0') {
                ++t.exponentDigits;
                ++i;
            }
            // Steps back so that the loop's ++i lands on the first character after the exponent.
            --i;
            s.scientific = true;
            s.tokens.push_back(t);
        } else {
            literal(std::string_view(&text[i], 1));
        }
    }
    s.minInt = intAfterFirstZero;
    if (s.scientific)
        s.grouping = false;
    return s;
}

// Rounds the value as the section shows it.
DecimalNumber roundForSection(const DecimalNumber &value, const Section &s)
{
    // Used only to decide whether the value counts as zero in this section.
    if (s.scientific)
        return value.roundedToSignificant(std::max(s.intCount + s.maxDec, 1));
    return value.roundedToDecimals(s.maxDec);
}

std::string render(const DecimalNumber &magnitude, const Section &s, const NumberSeparators &sep)
{
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    if (s.scientific) {
        // The mantissa gets as many integer digits as the picture has places; none gives 0.xxx.
        const DecimalNumber r = magnitude.roundedToSignificant(std::max(s.intCount + s.maxDec, 1));
        if (!r.isZero())
            exponent = r.exponent - s.intCount;
        DecimalNumber shifted = r;
        shifted.exponent = r.isZero() ? 0 : s.intCount;
        intDigits = shifted.integerDigits();
        fracDigits = shifted.fractionDigits(s.maxDec);
    } else {
        const DecimalNumber r = magnitude.roundedToDecimals(s.maxDec);
        intDigits = r.integerDigits();
        fracDigits = r.fractionDigits(s.maxDec);
    }
    // Integer places from the first '0' on are always filled, and trailing fractional zeros are
    // cut back to the last '0' place. Example: "#,##0.0#" with 1234.5 gives fraction "50", cut to
    // "5", and the text 1,234.5.
    if (static_cast<int>(intDigits.size()) < s.minInt)
        intDigits.insert(0, static_cast<std::size_t>(s.minInt) - intDigits.size(), '0');
    while (static_cast<int>(fracDigits.size()) > s.minDec && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    const int total = static_cast<int>(intDigits.size());
    // A separator follows a digit when the count of digits still to its right is a positive
    // multiple of three.
    auto emitDigit = [&](int index) { // index from the left of intDigits
        out.push_back(intDigits[static_cast<std::size_t>(index)]);
        const int fromRight = total - 1 - index;
        if (s.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += sep.thousands;
    };
    int intSeen = 0;
    int fracSeen = 0;
    bool intWritten = false;
    auto writeLeftoverInt = [&] {
        // A picture without integer placeholders still shows the integer digits.
        if (!intWritten && s.intCount == 0)
            for (int i = 0; i < total; ++i)
                emitDigit(i);
        intWritten = true;
    };
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case TokenKind::Literal:
            out += t.text;
            break;
        case TokenKind::IntDigit: {
            const int fromRight = s.intCount - 1 - intSeen;
            // The first placeholder also writes the digits the picture has no places for, so 12345
            // under "00" still shows all five.
            if (intSeen == 0)
                for (int i = 0; i < total - s.intCount; ++i)
                    emitDigit(i);
            // Places further left than the value's digits write nothing; any '0' place there was
            // already covered by the minInt padding.
            if (fromRight < total)
                emitDigit(total - 1 - fromRight);
            ++intSeen;
            intWritten = true;
            break;
        }
        case TokenKind::Point:
            writeLeftoverInt();
            // The decimal separator appears only if a fractional digit survived trimming, so 3
            // under "0.##" shows no point.
            if (!fracDigits.empty())
                out += sep.decimal;
            break;
        case TokenKind::FracDigit:
            writeLeftoverInt();
            if (fracSeen < static_cast<int>(fracDigits.size()))
                out.push_back(fracDigits[static_cast<std::size_t>(fracSeen)]);
            ++fracSeen;
            break;
        case TokenKind::Exponent: {
            writeLeftoverInt();
            out.push_back(t.exponentLetter);
            // A negative exponent always gets '-', a positive one gets '+' only with "E+"; the
            // digits are padded to the count of zeros after the sign.
            if (exponent < 0)
                out.push_back('-');
            else if (t.alwaysSign)
                out.push_back('+');
            std::string e = std::to_string(std::abs(exponent));
            if (static_cast<int>(e.size()) < t.exponentDigits)
                e.insert(0, static_cast<std::size_t>(t.exponentDigits) - e.size(), '0');
            out += e;
            break;
        }
        }
    }
    return out;
}

} // namespace

std::optional<std::string> formatNumber(const DecimalNumber &value, std::string_view format,
                                        const NumberSeparators &separators)
{
    // Values whose exponent lies beyond plus or minus 400 get no text at all.
    if (!value.isZero() && (value.exponent > kMaxExponent || value.exponent < -kMaxExponent))
        return std::nullopt;
    const std::vector<std::string_view> texts = splitSections(format);
    const Section positive = parseSection(texts[0]);
    DecimalNumber magnitude = value;
    magnitude.negative = false;

    // Zero is decided after rounding with the positive section. So -0.001 under "0.00" takes the
    // zero section, or the positive one with a zero, and never shows a minus.
    if (roundForSection(magnitude, positive).isZero()) {
        if (texts.size() >= 3 && !texts[2].empty())
            return render(DecimalNumber{}, parseSection(texts[2]), separators);
        return render(DecimalNumber{}, positive, separators);
    }
    if (!value.negative)
        return render(magnitude, positive, separators);
    // A negative section gets only the magnitude and writes whatever sign its own literals hold. A
    // missing or empty one falls back to the positive section behind a "-".
    if (texts.size() >= 2 && !texts[1].empty())
        return render(magnitude, parseSection(texts[1]), separators);
    return "-" + render(magnitude, positive, separators);
}

// Neither rounds nor groups: decimals is the count of stored digits after the point. 12.5 ("125",
// exponent 2) gives 1 decimal, and 1200 ("12", exponent 4) gives a negative count and no point.
// 0.05 ("5", exponent -1) gives "0", the separator and "05".
std::string plainNumberText(const DecimalNumber &value, const NumberSeparators &separators)
{
    std::string out = value.negative ? "-" : "";
    std::string intDigits = value.integerDigits();
    out += intDigits.empty() ? "0" : intDigits;
    const int decimals = static_cast<int>(value.digits.size()) - value.exponent;
    if (decimals > 0) {
        out += separators.decimal;
        out += value.fractionDigits(decimals);
    }
    return out;
}

} // namespace kiv::core
