// RichTextLabel: a text graphic with rich-text tags, whose link regions can be found under a screen point; it starts
// with the font size of the installed RichTextSettings (24 without).
#pragma once

#include "engine/documents/field_list.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace engine {

class Camera;

// One <link="id">...</link> region of the text.
struct TextLinkInfo {
    std::string id;
    // Its visible text.
    std::string text;
    // Characters (code points) of the parsed text.
    int firstCharacterIndex = 0;
    int characterCount = 0;
    // In the label's local space, one per line the link covers.
    std::vector<Rect> rects;
};

// Tags: <link="id"> (also <link='id'> and <link=id>) opens a link, </link> closes it (a new link closes an open
// one; one left open ends with the text), <br> breaks the line; any other tag (<b>, <color=#fff>, ...) is removed.
// A '<' that starts no tag (no '>' before the next '<' or the end, or a name that does not start with a letter or
// '/') is text.
// Layout, the same everywhere so tests can predict it: every character (code point) is a cell of fontSize / 2 wide
// and fontSize high; lines start at the rectangle's upper-left corner and go down by fontSize; a line breaks at
// '\n' and before a character that would cross the right edge (not before the first of a line). A label without a
// RectTransform lays out from its origin without wrapping.
class RichTextLabel final : public Graphic {
public:
    RichTextLabel();
    ~RichTextLabel() override;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    float GetFontSize() const { return m_fontSize; }
    void SetFontSize(float size) { m_fontSize = size; }

    // The text without tags; <br> becomes '\n'.
    std::string GetParsedText() const;
    // The links in text order, laid out for the current rectangle.
    std::vector<TextLinkInfo> GetLinks() const;
    // The cell of a character of the parsed text in local space (zero size for a line break); empty when out of
    // range.
    Rect GetCharacterRect(int characterIndex) const;
    // The index of the link under the screen point (met in the label's plane through the camera, or straight for
    // overlay); -1 when none.
    int FindIntersectingLink(const Vector2& screenPoint, const Camera* camera) const;

    // The Graphic fields and "text", "fontSize". Registered as "RichTextLabel".
    static void Reflect(FieldList<RichTextLabel>& fields);

private:
    struct Layout {
        std::string parsed;
        std::vector<Rect> cells;
        std::vector<TextLinkInfo> links;
    };

    Layout Lay() const;

    std::string m_text;
    float m_fontSize = 24.0f;
};

} // namespace engine
