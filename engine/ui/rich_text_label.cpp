// Rich-text labels: tags parsed into characters and links, laid out in fixed cells.
#include "engine/ui/rich_text_label.h"

#include "engine/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/rich_text_settings.h"

#include <cctype>
#include <limits>
#include <optional>
#include <string_view>

namespace engine {

namespace {

// Parse turns tagged text into characters, each carrying the index of its link or -1, plus the
// list of link ids. Lay gives every character a cell and gathers each link's text, character range
// and rectangles. The layout is not cached: each query lays the text out again, so it follows the
// current text, font size and rectangle. Character indices count code points and explicit line
// breaks, but not automatic wraps, and they index the cells directly.
struct Character {
    std::string bytes; // one code point, or "\n"
    int link = -1;
};

struct Parsed {
    std::vector<Character> characters;
    std::vector<std::string> linkIds;
};

// Reads the length from a UTF-8 lead byte: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte
// (0x80 to 0xBF) counts as 1, so the parser still advances.
std::size_t CodePointLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Makes tag names match in either case; the cast to unsigned char is needed because std::tolower
// is undefined for negative values other than EOF.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The tag's body (between '<' and '>') when the text at `start` is a tag.
std::optional<std::string_view> TagAt(std::string_view text, std::size_t start)
{
    const std::size_t close = text.find('>', start + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view body = text.substr(start + 1, close - start - 1);
    // In "a < b <br>" the first '<' yields the body " b <br", which is refused here; that '<'
    // becomes text and the second one is tried by itself.
    if (body.empty() || body.find('<') != std::string_view::npos)
        return std::nullopt;
    const auto first = static_cast<unsigned char>(body.front());
    if (first != '/' && !std::isalpha(first))
        return std::nullopt;
    return body;
}

// Strips one pair of matching quotes; the size check keeps a value that is a single quote mark as
// it is.
std::string LinkId(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

Parsed Parse(std::string_view text)
{
    Parsed parsed;
    int link = -1;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            if (const std::optional<std::string_view> body = TagAt(text, i)) {
                const std::size_t equals = body->find('=');
                // Without '=' the position is npos, and substr then takes the whole body as the
                // name.
                const std::string name = Lower(body->substr(0, equals));
                // A link tag without '=' opens nothing and is dropped like an unknown tag.
                if (name == "link" && equals != std::string_view::npos) {
                    parsed.linkIds.push_back(LinkId(body->substr(equals + 1)));
                    link = static_cast<int>(parsed.linkIds.size()) - 1;
                } else if (name == "/link") {
                    link = -1;
                } else if (name == "br") {
                    parsed.characters.push_back({"\n", link});
                }
                // The 2 covers both angle brackets: "<br>" advances by 2 + 2 = 4 bytes.
                i += body->size() + 2;
                continue;
            }
        }
        // The minimum keeps a multi-byte character cut off by the end of the text from stepping
        // past it.
        const std::size_t length = std::min(CodePointLength(static_cast<unsigned char>(text[i])), text.size() - i);
        parsed.characters.push_back({std::string(text.substr(i, length)), link});
        i += length;
    }
    return parsed;
}

} // namespace

// The size is copied once, so settings installed or changed later do not reach existing labels.
RichTextLabel::RichTextLabel()
{
    if (const RichTextSettings* settings = RichTextSettings::GetDefaultSettings())
        m_fontSize = settings->GetDefaultFontSize();
}

RichTextLabel::~RichTextLabel() = default;

RichTextLabel::Layout RichTextLabel::Lay() const
{
    const Parsed parsed = Parse(m_text);
    const auto* rectTransform = dynamic_cast<const RectTransform*>(GetTransform());
    // The fallback puts the top edge at 0, and its infinite width means that no character ever
    // crosses the right edge.
    const Rect area = rectTransform ? rectTransform->GetRect()
                                    : Rect(0.0f, -m_fontSize, std::numeric_limits<float>::infinity(), m_fontSize);
    const float advance = m_fontSize * 0.5f;
    Layout layout;
    // Every link gets an entry, even one with no characters, so the link index stored in a
    // character fits this list too.
    layout.links.resize(parsed.linkIds.size());
    for (std::size_t l = 0; l < parsed.linkIds.size(); ++l)
        layout.links[l].id = parsed.linkIds[l];
    float x = area.XMin();
    float top = area.YMax();
    int line = 0;
    // Lines count from 0, so -1 makes a link's first visible character open a rectangle.
    std::vector<int> lastLineOfLink(parsed.linkIds.size(), -1);
    for (std::size_t c = 0; c < parsed.characters.size(); ++c) {
        const Character& character = parsed.characters[c];
        layout.parsed += character.bytes;
        Rect cell;
        if (character.bytes == "\n") {
            cell = Rect(x, top - m_fontSize, 0.0f, m_fontSize);
        } else {
            // With font size 20 and width 25 the advance is 10: two characters fit, and the third
            // would reach 30, so it wraps. The first condition lets a line take one character even
            // when the rectangle is narrower than a cell.
            if (x > area.XMin() && x + advance > area.XMax()) {
                x = area.XMin();
                top -= m_fontSize;
                ++line;
            }
            cell = Rect(x, top - m_fontSize, advance, m_fontSize);
            x += advance;
        }
        layout.cells.push_back(cell);
        if (character.link >= 0) {
            TextLinkInfo& info = layout.links[static_cast<std::size_t>(character.link)];
            if (info.characterCount == 0)
                info.firstCharacterIndex = static_cast<int>(c);
            ++info.characterCount;
            info.text += character.bytes;
            if (character.bytes != "\n") {
                int& last = lastLineOfLink[static_cast<std::size_t>(character.link)];
                // A link's characters are contiguous, so on the same line its last rectangle only
                // needs its right edge moved to the new cell's.
                if (last == line) {
                    Rect& span = info.rects.back();
                    span = Rect::MinMaxRect(span.XMin(), span.YMin(), cell.XMax(), span.YMax());
                } else {
                    info.rects.push_back(cell);
                    last = line;
                }
            }
        }
        // Done after the cell and link are recorded, so the break belongs to the line it ends.
        if (character.bytes == "\n") {
            x = area.XMin();
            top -= m_fontSize;
            ++line;
        }
    }
    return layout;
}

std::string RichTextLabel::GetParsedText() const { return Lay().parsed; }

std::vector<TextLinkInfo> RichTextLabel::GetLinks() const { return Lay().links; }

Rect RichTextLabel::GetCharacterRect(int characterIndex) const
{
    const Layout layout = Lay();
    if (characterIndex < 0 || static_cast<std::size_t>(characterIndex) >= layout.cells.size())
        return Rect();
    return layout.cells[static_cast<std::size_t>(characterIndex)];
}

int RichTextLabel::FindIntersectingLink(const Vector2& screenPoint, const Camera* camera) const
{
    const auto* rectTransform = dynamic_cast<const RectTransform*>(GetTransform());
    if (!rectTransform)
        return -1;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rectTransform, screenPoint, camera, local))
        return -1;
    const std::vector<TextLinkInfo> links = GetLinks();
    // Links are tried in text order and the first rectangle containing the point wins.
    for (std::size_t l = 0; l < links.size(); ++l) {
        for (const Rect& rect : links[l].rects) {
            if (rect.Contains(local))
                return static_cast<int>(l);
        }
    }
    return -1;
}

void RichTextLabel::Reflect(FieldList<RichTextLabel>& fields)
{
    fields.Include<Graphic>().Add("text", &RichTextLabel::m_text).Add("fontSize", &RichTextLabel::m_fontSize);
}

} // namespace engine
