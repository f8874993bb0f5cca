/*
 * Lays out short texts in the test font and checks the lines, runs and measures that result. Make
 * builds a graphic at a size where a letter advances 4 pixels, so most expected numbers can be
 * worked out by hand: a line is one pixel of lead-in plus 4 for each letter. LineText and Lines
 * turn runs back into the characters drawn, and other tests read line and run fields directly.
 * Text positions are in pixels, but tab positions and baselines are in quarter pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/textgraphic.h"
#include "core/text/vecfont.h"
#include "tests/core/text/texttestfont.h"

namespace TS50::testing {
namespace {

const TColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);
// A letter's advance of 20 font units gives 20 * 0.8 = 16 quarter pixels. Changing the size shifts
// nearly all the widths expected below.
constexpr int kSize = 25;  // one font unit is 0.8 quarter pixels: letters advance 4 pixels

TTextGraphic Make(const char* text, int width, int flags = 0, int height = 200) {
    return TTextGraphic(text, width, height, flags, kTestFont, kSize, kBlack);
}

// The characters the runs of a line draw, backslashes resolved.
std::string LineText(const TTextGraphic& g, int index) {
    TString out;
    const TString& source = g.GetText();
    for (const TTextRun& run : g.GetLines()[index]->runs) {
        // A run's end is inclusive, so a run with its end before its start adds nothing. The
        // second condition keeps an end at or past the text's length from being read.
        for (int i = run.start; i <= run.end && i < source.Length(); ++i) {
            // Skips a backslash and takes the character after it. A backslash that ends the text
            // has nothing to escape and is kept.
            if (source.GetChar(i) == '\\' && i + 1 < source.Length()) ++i;
            out.AppendChar(source.GetChar(i));
        }
    }
    return out.CStr();
}

std::vector<std::string> Lines(const TTextGraphic& g) {
    std::vector<std::string> out;
    for (int i = 0; i < g.GetLineCount(); ++i) out.push_back(LineText(g, i));
    return out;
}

using TextLayout = TextTest;

TEST_F(TextLayout, LinesAndWrapPoints) {
    struct Case {
        const char* text;
        int width;
        int flags;
        std::vector<std::string> lines;
    };
    // At width 24, five letters take 1 + 5 * 4 = 21 pixels and a sixth would reach 25, so
    // "aaaaaaaa" breaks after five. A newline ends a line but does not open an empty one after it:
    // "\n\n" gives two lines, not three.
    const Case cases[] = {
        {"", 100, 0, {}},
        {"a\nb", 100, 0, {"a", "b"}},
        {"\n\n", 100, 0, {"", ""}},
        {"aaaa bbbb", 24, 0, {"aaaa", "bbbb"}},
        {"aaaa bbbb", 100, 0, {"aaaa bbbb"}},
        {"aaaa bbbb", 24, TTextGraphic::kNoWrap, {"aaaa bbbb"}},
        {"aaaaaaaa", 24, 0, {"aaaaa", "aaa"}},  // no space: breaks before the character that overflows
        {"w", 2, 0, {"w"}},                     // a character wider than the box stays
        {"ww", 2, 0, {"w", "w"}},
        {"aaaa\xC2\xAD"
         "bbbb",
         24,
         0,
         {"aaaa\xC2\xAD", "bbbb"}},  // broken after the soft hyphen, which is drawn
        {"a<br>b</p>c", 100, 0, {"a", "b", "c"}},
        {"a\\<br>b", 100, 0, {"a<br>b"}},
        {"a <b>bb</b> c", 100, 0, {"a bb c"}},
        {"a<unknown>b", 100, 0, {"ab"}},
        {"a<br", 100, 0, {"a<br"}},  // unterminated: text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTextGraphic g = Make(c.text, c.width, c.flags);
        std::vector<std::string> expected = c.lines;
        EXPECT_EQ(Lines(g), expected);
    }
}

TEST_F(TextLayout, UnbrokenSoftHyphenTakesNoWidth) {
    const TTextGraphic plain = Make("aaaabbbb", 100);
    const TTextGraphic hyphen = Make(
        "aaaa\xC2\xAD"
        "bbbb",
        100);
    // Compares the end of the last run, so it does not matter whether the hyphen splits the line
    // into several runs.
    EXPECT_EQ(hyphen.GetLines()[0]->runs.back().endX, plain.GetLines()[0]->runs.back().endX);
    EXPECT_EQ(plain.GetLines()[0]->runs.back().endX, 33) << "one pixel lead-in, then 8 letters of 4 pixels";
}

TEST_F(TextLayout, LineHeightsAndTotal) {
    const TTextGraphic g = Make("\n\n", 100);
    ASSERT_EQ(g.GetLineCount(), 2);
    EXPECT_EQ(g.GetLines()[0]->height, kSize);
    EXPECT_EQ(g.GetTotalHeight(), 2 * kSize);
    const TTextGraphic padded = Make("a<br pad='7'>b", 100);
    // The pad belongs to the line the break ends, not to the one after it: 25 + 7 = 32.
    EXPECT_EQ(padded.GetLines()[0]->height, kSize + 7);
    const TTextGraphic outlined = Make("<outline size='3' track='wide'>a", 100);
    // A wide outline takes its width above and below the letters: 25 + 2 * 3 = 31.
    EXPECT_EQ(outlined.GetLines()[0]->height, kSize + 6);
}

// Sizes, pads, tab positions and outline widths from markup are held to their ranges when the tag is read, so the
// line heights, baselines and sums made from them stay inside int.
TEST_F(TextLayout, MarkupNumbersAreHeldToTheirRanges) {
    struct Case {
        const char* text;
        int height;  // of the first line
        int tab;     // quarter pixels, of the first run that has one
        int size;    // of the last run of the first line
    };
    // The inputs lie at or beyond the ends of int, or are negative where a size is meant. Sizes
    // and outline widths stop at 0 from below, while pads and tabs may go negative as far as
    // kMaxTextOffset. Tabs are held before they are turned into quarter pixels; four times
    // 2147483647 would not fit.
    const Case cases[] = {
        {"<font size='99999999999'>a", kMaxFontSize, 0, kMaxFontSize},
        {"<font size='2147483647'>a", kMaxFontSize, 0, kMaxFontSize},
        {"<font size='-40'>a", 0, 0, 0},
        {"a<br pad='2147483647'>b", kSize + kMaxTextOffset, 0, kSize},
        {"a<br pad='-99999999999'>b", kSize - kMaxTextOffset, 0, kSize},
        {"<tab pos='2147483647'>a", kSize, 4 * kMaxTextOffset, kSize},
        {"<tab pos='-2147483648'>a", kSize, -4 * kMaxTextOffset, kSize},
        {"<outline size='2000000000' track='wide'>a", kSize + 2 * kMaxOutlineWidth, 0, kSize},
        {"<outline size='-7' track='wide'>a", kSize, 0, kSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTextGraphic g = Make(c.text, 100);
        ASSERT_GE(g.GetLineCount(), 1);
        const TTextLine& line = *g.GetLines()[0];
        EXPECT_EQ(line.height, c.height);
        EXPECT_EQ(line.runs.back().size, c.size);
        EXPECT_GE(line.baseline, 0);
        EXPECT_LE(line.baseline, 4 * kMaxFontSize * 2);
        int tab = 0;
        // Runs without a tab hold 0, so the first value other than 0 is the one the tag set.
        for (const TTextRun& run : line.runs)
            if (run.tabPosition != 0 && tab == 0) tab = run.tabPosition;
        EXPECT_EQ(tab, c.tab);
    }
    // A size handed to the constructor is held to the same limit as one from markup.
    const TTextGraphic huge("a", 100, 100, 0, kTestFont, 2000000000, kBlack);
    EXPECT_EQ(huge.GetFontSize(), kMaxFontSize);
    EXPECT_EQ(huge.GetLines()[0]->height, kMaxFontSize);
}

TEST_F(TextLayout, AlignmentOffsets) {
    // "aaaa" is 17 pixels wide; the first glyph's shift of one pixel and the half pixel add 1.5 to the fraction.
    struct Case {
        const char* text;
        int flags;
        int line;
        int xOffset;
        float xFraction;
    };
    // In a box 100 wide the whole part is 0, 50 or 99, and the line's width goes into the
    // fraction. "aa" is 1 + 2 * 4 = 9 pixels, so on the right it gives -9 + 1.5 = -7.5. An empty
    // line has no first glyph to shift and keeps the half pixel alone.
    const Case cases[] = {
        {"aaaa", TTextGraphic::kHAlignLeft, 0, 0, 1.5f},
        {"aaaa", TTextGraphic::kHAlignCenter, 0, 50, -8.5f + 1.5f},
        {"aaaa", TTextGraphic::kHAlignRight, 0, 99, -17.0f + 1.5f},
        {"aa<center>aaaa</center>aa", 0, 0, 0, 1.5f},  // the tag ends the line; centring starts on the next
        {"aa<center>aaaa</center>aa", 0, 1, 50, -8.5f + 1.5f},
        {"aa<center>aaaa</center>aa", 0, 2, 0, 1.5f},
        {"<right>aa</right>", TTextGraphic::kHAlignCenter, 0, 50, 0.5f},  // an empty first line, centred
        {"<right>aa</right>", TTextGraphic::kHAlignCenter, 1, 99, -9.0f + 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " line " << c.line);
        const TTextGraphic g = Make(c.text, 100, c.flags);
        ASSERT_GT(g.GetLineCount(), c.line);
        EXPECT_EQ(g.GetLines()[c.line]->xOffset, c.xOffset);
        EXPECT_FLOAT_EQ(g.GetLines()[c.line]->xFraction, c.xFraction);
    }
}

TEST_F(TextLayout, VerticalPlacementAndBounds) {
    const TTextGraphic empty = Make("", 100);
    EXPECT_EQ(empty.GetLineCount(), 0);
    EXPECT_EQ(empty.GetTotalHeight(), 0);
    const TRect none = empty.GetBounds(1.0f);
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.bottom, 0);

    const TTextGraphic bottom = Make("a\nb", 100, TTextGraphic::kVAlignBottom, 80);
    const TRect r = bottom.GetBounds(1.0f);
    // Two lines of 25 at the bottom of an 80-pixel box start at 80 - 50 = 30.
    EXPECT_EQ(r.top, 80 - 2 * kSize);
    EXPECT_EQ(r.bottom, 80);
    EXPECT_EQ(r.left, 1) << "the one-pixel lead-in and the half pixel";
    EXPECT_EQ(r.right, 6);
}

TEST_F(TextLayout, ColoursFromMarkup) {
    struct Case {
        const char* text;
        std::uint32_t argb;
    };
    // The '#' counts towards the length that picks the reading: the same digits FF000080 give
    // opaque blue with it and half-transparent red without it.
    const Case cases[] = {
        {"<font color='#FF000080'>x", 0xFF000080u},  // nine characters: red, green, blue; alpha 255
        {"<font color='FF000080'>x", 0x80FF0000u},   // eight: the low byte is alpha
        {"<font color='#00ff00'>x", 0xFF00FF00u},
        {"x", 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTextGraphic g = Make(c.text, 100);
        EXPECT_EQ(TColor32::FromColor(g.GetLines()[0]->runs.back().colour).value, c.argb);
    }
}

TEST_F(TextLayout, TagsSetRunStyles) {
    const TTextGraphic bold = Make("<bold>x", 100);
    EXPECT_TRUE(bold.GetLines()[0]->runs.back().bold) << "prefix match";
    const TTextGraphic size = Make("<font size=40>x</font>", 100);
    // Run 0 is the empty one in front of the tag, so the styled text is in run 1.
    EXPECT_EQ(size.GetLines()[0]->runs[1].size, kSize) << "no quotes, no value";
    EXPECT_EQ(size.GetLines()[0]->runs[1].fontDepth, 1) << "but a level is still pushed";
    const TTextGraphic big = Make("<font size='40'>x", 100);
    EXPECT_EQ(big.GetLines()[0]->height, 40);
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "<font size='30'>";
    nested += "x";
    // Ten more closing tags than opening ones; the extra ones must not take the level below the
    // base.
    for (int i = 0; i < 50; ++i) nested += "</font>";
    nested += "y";
    const TTextGraphic stacked = Make(nested.c_str(), 1000);
    EXPECT_EQ(stacked.GetLines()[0]->runs.back().size, kSize) << "deep nesting unwinds to the base";
}

TEST_F(TextLayout, MarkupFacesFallBackGlyphByGlyph) {
    const TTextGraphic g = Make("aZa", 100);
    // The test font has no Z, so the text splits into three runs. The middle one keeps the face
    // asked for as its primary font, which is how the layout returns to it for the last letter.
    const auto& runs = g.GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].primaryFont, runs[0].font) << "the Z comes from the default font";
    EXPECT_NE(runs[1].font, runs[0].font);
    EXPECT_EQ(runs[2].font, runs[0].font);
}

TEST_F(TextLayout, MarkupCannotNameAFontOnDisk) {
    const std::string path = root_ + "/outside.mvec";
    Write("outside.mvec", std::string(TestFontImage().begin(), TestFontImage().end()));
    const std::string text = "<font face='::" + path + "'>a";
    const TTextGraphic marked(text.c_str(), 100, 100, 0, "", kSize, kBlack);
    // The file exists and holds a readable font, so getting the default font here means that the
    // name was refused.
    EXPECT_EQ(marked.GetLines()[0]->runs.back().font, GetFont(kDefaultFontFile));
    EXPECT_TRUE(file_test::LogContains("fonts named by text stay inside the asset tree"));
}

TEST_F(TextLayout, LinksHitTestAndHover) {
    TTextGraphic g = Make("ab <a id='go' color='#00ff00'>link</a> cd", 200);
    const auto& runs = g.GetLines()[0]->runs;
    const TTextRun* link = nullptr;
    for (const TTextRun& run : runs)
        if (run.linkId == "go") link = &run;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(TColor32::FromColor(link->hoverColour).value, 0xFF00FF00u);
    // Copied out of the run, so the later calls that change the hover state do not depend on the
    // pointer. A y of 10 falls inside the first line, which is 25 high.
    const int inside = link->startX + 3, y = 10;
    EXPECT_EQ(g.GetLinkAt({inside, y}), "go");
    EXPECT_EQ(g.GetLinkAt({2, y}), "");
    EXPECT_EQ(g.GetLinkAt({inside, 60}), "") << "below the line";
    const TTextPoint over{inside, y}, off{2, y};
    // Returns whether the hovered link changed: true on entering, false while staying on it, true
    // on leaving, and false for a null point when no link was hovered.
    EXPECT_TRUE(g.UpdateHoverLink(&over));
    EXPECT_EQ(g.GetHoverLink(), "go");
    EXPECT_FALSE(g.UpdateHoverLink(&over));
    EXPECT_TRUE(g.UpdateHoverLink(&off));
    EXPECT_TRUE(g.GetHoverLink().IsEmpty());
    EXPECT_FALSE(g.UpdateHoverLink(nullptr));
}

TEST_F(TextLayout, CursorAndTabs) {
    const TTextGraphic g = Make("ab<cursor>c<tab pos='50'>d", 200);
    const auto& runs = g.GetLines()[0]->runs;
    ASSERT_GE(runs.size(), 3u);
    // The cursor tag marks the run in front of it, here "ab".
    EXPECT_TRUE(runs[0].cursor);
    // A tab is stored on the run it ends, in quarter pixels: 4 * 50 = 200. The run after it starts
    // at pixel 50.
    EXPECT_EQ(runs[1].tabPosition, 200);
    EXPECT_EQ(runs[2].startX, 50);
}

TEST_F(TextLayout, LastPageFirstLine) {
    const TTextGraphic four = Make("a\nb\nc\nd", 100, 0, 60);
    EXPECT_EQ(four.GetLastPageFirstLine(1.0f), 2) << "only the last two lines fit";
    EXPECT_EQ(four.GetLastPageFirstLine(0.5f), 0);
    EXPECT_EQ(Make("", 100, 0, 60).GetLastPageFirstLine(1.0f), 0);
}

TEST_F(TextLayout, ChangesLayOutAgain) {
    TTextGraphic g = Make("aaaa bbbb", 24);
    EXPECT_EQ(g.GetLineCount(), 2);
    g.SetText("aaaa");
    EXPECT_EQ(g.GetLineCount(), 1);
    g.SetFontSize(50);
    EXPECT_EQ(g.GetLines()[0]->height, 50);
    // At twice the size a letter advances 8 pixels, so the four need at least 32 and no longer fit
    // into 24.
    EXPECT_EQ(g.GetLineCount(), 2);
}

TEST_F(TextLayout, DefaultFontCoversWhatTheGraphicLacks) {
    const TTextGraphic g = Make("", 100);
    EXPECT_TRUE(g.CanDisplayChar('a', false));
    EXPECT_FALSE(g.CanDisplayChar('Z', false));
    // The second argument lets the default font answer for characters the graphic's own font
    // lacks.
    EXPECT_TRUE(g.CanDisplayChar('Z', true));
    const TTextGraphic builtIn("", 100, 100, 0, "", kSize, kBlack);
    // An empty font name selects the built-in font, and the graphic reports that font's name
    // instead of the empty one.
    EXPECT_EQ(builtIn.GetFontName(), "__DEFAULT");
    EXPECT_TRUE(builtIn.CanDisplayChar(0x20AC, false));
}

}  // namespace
}  // namespace TS50::testing
