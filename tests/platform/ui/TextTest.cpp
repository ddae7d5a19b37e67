/*
 * Exercises rich-text parsing, text layout, link lookup by screen point, and font loading and
 * decoding. The parser, plain-label and font tests call their functions directly, while the
 * TextTest cases put a Text on a canvas from the fixture. Those cases run no frame: they set
 * properties and then ask for the layout, so they rely on a getter reflecting the latest setters.
 * Expected positions are mostly taken from the layout's own rectangles instead of fixed pixels.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/text/RichText.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace uitest;

TEST(RichText, ParsesBoldColourAndLinksAndKeepsOtherMarkupLiteral) {
    // A new span starts wherever the style changes: "a", bold "b", bold red "c", linked "d", bold
    // linked "e" and plain "f" make six. A span's link is an index into `links`, with -1 for none.
    RichText r = ParseRichText("a<b>b<color=#FF0000>c</color></b><link=\"terms\">d<b>e</b></link>f");
    ASSERT_EQ(r.spans.size(), 6u);
    EXPECT_EQ(r.PlainText(), "abcdef");
    EXPECT_FALSE(r.spans[0].bold);
    EXPECT_TRUE(r.spans[1].bold);
    EXPECT_FALSE(r.spans[1].color.has_value());
    EXPECT_TRUE(r.spans[2].bold);
    EXPECT_EQ(r.spans[2].color, Color::red());
    EXPECT_EQ(r.spans[3].text, "d");
    EXPECT_EQ(r.spans[3].link, 0);
    EXPECT_TRUE(r.spans[4].bold);
    EXPECT_EQ(r.spans[4].link, 0);
    EXPECT_EQ(r.spans[5].link, -1);
    EXPECT_EQ(r.links, std::vector<std::string>{"terms"});

    struct Case {
        const char* in;
        const char* plain;
    };
    // Unknown tags, a closing tag with nothing open and a malformed colour stay in the text as
    // typed. An opening tag that is never closed is still consumed, so "open <b>end" reads "open
    // end".
    for (Case c : {Case{"x < y > z", "x < y > z"}, Case{"<i>it</i>", "<i>it</i>"}, Case{"</b>no", "</b>no"},
                   Case{"<color=#12>bad</color>", "<color=#12>bad</color>"}, Case{"open <b>end", "open end"},
                   Case{"a<", "a<"}}) {
        EXPECT_EQ(ParseRichText(c.in).PlainText(), c.plain) << c.in;
    }
    EXPECT_EQ(ParseRichText("<b>raw</b>", false).PlainText(), "<b>raw</b>");
    // A link value may stand without quotes. The last two of eight colour digits are alpha: 0x80
    // is 128, so about 0.502.
    RichText unquoted = ParseRichText("<link=privacy>p</link><color=#00FF0080>g</color>");
    EXPECT_EQ(unquoted.links, std::vector<std::string>{"privacy"});
    EXPECT_NEAR(unquoted.spans[1].color->a, 128 / 255.0f, 1e-3f);
}

using TextTest = UiFixture;

TEST_F(TextTest, LinkUnderAScreenPointIsFound) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& go = GameObject::Create("Legal", &canvas.transform());
    Text& text = go.AddComponent<Text>();
    RectTransform& rt = RectTransform::Of(go);
    rt.SetSizeDelta({800, 200});
    rt.SetAnchoredPosition({0, -300});
    text.SetFontSize(40);
    text.SetText("Read our <link=\"terms\">Terms</link> and <link=\"privacy\">Privacy Policy</link>.");
    canvas.transform();  // layout applies at once

    const TextLayout& layout = text.Layout();
    ASSERT_EQ(layout.links.size(), 2u);
    // Finds the first cell of a link and carries its centre from the text's local space to the
    // screen. Without such a cell it returns a point off the screen, so the name checks below fail
    // instead of crashing.
    auto centreOfLink = [&](int link) {
        for (auto& c : layout.cells)
            if (c.link == link) return go.transform().TransformPoint(Vector3(c.rect.center())).xy();
        return Vector2{-1, -1};
    };
    EXPECT_EQ(text.GetLinkAt(centreOfLink(0)), "terms");
    EXPECT_EQ(text.GetLinkAt(centreOfLink(1)), "privacy");
    // The first word and a point beside the text hold no link.
    Vector2 first = go.transform().TransformPoint(Vector3(layout.cells[0].rect.center())).xy();
    EXPECT_EQ(text.GetLinkAt(first), std::nullopt);
    EXPECT_EQ(text.GetLinkAt({5, 5}), std::nullopt);

    // Screen scaling moves the link with the canvas.
    Screen::SetSize(540, 960);
    // The new size is half the fixture's 1080 x 1920 in both directions. Layout has to run again
    // before cell centres are turned into screen points.
    UiSystem::UpdateLayout();
    const TextLayout& again = text.Layout();
    for (auto& c : again.cells)
        if (c.link == 1) {
            EXPECT_EQ(text.GetLinkAt(go.transform().TransformPoint(Vector3(c.rect.center())).xy()), "privacy");
            break;
        }
}

TEST_F(TextTest, WrapsAtSpacesAlignsAndFitsTheBox) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    GameObject& go = GameObject::Create("Body", &canvas.transform());
    Text& text = go.AddComponent<Text>();
    RectTransform::Of(go).SetSizeDelta({300, 400});
    text.SetFontSize(40);
    text.SetText("several short words that cannot share one line");
    const TextLayout& l = text.Layout();
    EXPECT_GT(l.lineCount, 2);
    Rect box = RectTransform::Of(go).rect();
    for (auto& g : l.glyphs) EXPECT_LE(g.rect.xMax(), box.xMax() + 1.0f);
    EXPECT_LE(l.size.x, box.width + 1.0f);

    // With wrapping off only newlines break lines, so the long sentence becomes one line.
    text.SetWrapping(false);
    EXPECT_EQ(text.Layout().lineCount, 1);
    text.SetText("one\ntwo\n");
    // The trailing newline opens an empty third line after "one" and "two".
    EXPECT_EQ(text.Layout().lineCount, 3);

    // Centred text is centred in the box.
    text.SetText("mid");
    text.SetAlignment(TextAnchor::MiddleCenter);
    const TextLayout& m = text.Layout();
    // Compares the gap left of the first glyph with the gap right of the last one; they may differ
    // by up to 6 units.
    float left = m.glyphs.front().rect.x - box.x, right = box.xMax() - m.glyphs.back().rect.xMax();
    EXPECT_NEAR(left, right, 6.0f);

    // Best fit shrinks a long text until it fits.
    text.SetWrapping(true);
    text.SetText("a rather long sentence that needs a smaller size to fit in this box at all");
    // The resolved size stays between 10 and 80. The single letter later climbs back to 80
    // although the font size was set to 40, so best fit is worked out anew for each text and is
    // not capped by that setting.
    text.SetBestFit(true, 10, 80);
    EXPECT_LT(text.ResolvedFontSize(), 80);
    EXPECT_LE(text.Layout().size.y, box.height + 0.5f);
    text.SetText("x");
    EXPECT_EQ(text.ResolvedFontSize(), 80);
}

TEST(TextLayoutOutsideCanvases, PlainLabelsAreCentredOnTheOrigin) {
    TextLayout l = LayoutPlainText("Level 3", 20.0f);
    ASSERT_FALSE(l.glyphs.empty());
    float x0 = l.glyphs.front().rect.x, x1 = l.glyphs.back().rect.xMax();
    // Centred on the origin means the edges mirror each other: a label from -30 to 30 gives x0 =
    // -30 and -x1 = -30.
    EXPECT_NEAR(x0, -x1, 3.0f);
    EXPECT_EQ(l.glyphs.front().font->atlas(), Font::Default().atlas());
    EXPECT_NEAR(l.size.y, Font::Default().LineHeight(20.0f), 1e-3f);
    // Kerning pulls "AV" closer than the sum of advances.
    TextLayout av = LayoutPlainText("AV", 100.0f), aa = LayoutPlainText("AA", 100.0f);
    // The factor 100/64 brings the stored advances to the label's size of 100, so both sides of
    // the comparison use the same scale.
    EXPECT_LT(av.size.x, Font::Default().Find(U'A')->advance * 100.0f / 64.0f +
                             Font::Default().Find(U'V')->advance * 100.0f / 64.0f);
    (void)aa;
}

TEST(FontLoading, AMissingFontIsReported) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", 32, &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // C3 A9 decodes to U+00E9 and E2 82 AC to U+20AC. The byte FF can't begin a UTF-8 sequence, so
    // it becomes the replacement character U+FFFD and is not dropped.
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xFF"), (std::u32string{U'a', 0xE9, 0x20AC, 0xFFFD}));
}
