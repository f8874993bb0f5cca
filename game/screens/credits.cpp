/*
 * Rolls a credits text through a window in three columns: left, right and full width. Init reads
 * the style, splits the file into three texts with equal numbers of line breaks and builds a text
 * graphic from each. The timer merely asks for redraws; Draw works out the scroll offset from the
 * engine time and gives all the columns the same first line, which keeps a role level with its
 * name.
 */
#include "game/screens/credits.h"

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/utf8.h"
#include "core/file/file.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/text/textgraphic.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::GetEngineTime;
using TS50::GetWindowManager;
using TS50::IsSpaceChar;
using TS50::TBegin2dGuard;
using TS50::TColor;
using TS50::TRenderer;
using TS50::TString;
using TS50::TTextGraphic;
using TS50::TVec2;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowStyle;

namespace {

constexpr int kCreditsTimerMs = 16;
constexpr int kLayoutFlags = 1;

// Truncates, so 0.5 gives 127. Components are expected within 0 to 1, which keeps each one to two
// hex digits in the header colour.
int ColourByte(float component) { return static_cast<int>(component * 255.0f); }

// A time of the style, truncated toward zero; negative or unreadable times are 0.
std::uint32_t Milliseconds(TWindowStyle& style, const char* key) {
    const double value = style.GetNumber(key, 0.0);
    if (!(value > 0.0)) return 0;
    // Capped before the cast, because converting a double beyond the 32-bit range is undefined.
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace

TWindow* TCredits::Create() { return new TCredits(); }

TCredits::TCredits() = default;
TCredits::~TCredits() = default;

// Any index other than 0 or 1 gives the full-width column; before Init the result is null.
const TTextGraphic* TCredits::GetColumn(int index) const {
    return index == 0 ? mLeft.get() : index == 1 ? mRight.get() : mFull.get();
}

void TCredits::Init(TWindowStyle& style) {
    TWindow::Init(style);
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    mPeriod = Milliseconds(style, "time");
    mIntroPause = Milliseconds(style, "intropause");
    mColumnGap = style.GetInt("columngap", 0);
    mColumnWidth = style.GetInt("columnwidth", 0);
    mFont = style.GetString("font", "");
    mFontSize = style.GetInt("fontsize", 16);
    mFontColor = style.GetColor("fontcolor", white);
    const TColor header = style.GetColor("headercolor", white);
    // Must be set before ReadFile, which writes this colour into the markup. The order is red,
    // green, blue, alpha, so opaque white is "ffffffff".
    mHeaderColorHex = TString::Format("%02x%02x%02x%02x", ColourByte(header.r), ColourByte(header.g),
                                      ColourByte(header.b), ColourByte(header.a))
                          .CStr();
    mFile = style.GetString("file", "");
    if (mPeriod == 0) DebugOut("TCredits: no scroll period (\"time\"); the credits stand still");
    // The size is a divisor both for the tail below and in Draw, so it must not be zero.
    if (mFontSize < 1) mFontSize = 16;

    std::string left, right, full;
    ReadFile(left, right, full);
    // Blank lines below the text let its end scroll out of the window before the next period starts.
    const std::string tail(static_cast<std::size_t>(std::max(0, GetHeight() / mFontSize)), '\n');
    // All three get the same tail, so their line breaks still match. A window 600 high with font
    // size 16 adds 37 blank lines.
    left += tail;
    right += tail;
    full += tail;
    const int height = GetHeight();
    mLeft.reset(TTextGraphic::Create(left.c_str(), mColumnWidth, height, kLayoutFlags, mFont, mFontSize, mFontColor));
    mRight.reset(TTextGraphic::Create(right.c_str(), mColumnWidth, height, kLayoutFlags, mFont, mFontSize, mFontColor));
    mFull.reset(TTextGraphic::Create(full.c_str(), GetWidth(), height, kLayoutFlags, mFont, mFontSize, mFontColor));
    // The left text has as many line breaks as the others, so its height stands for all three.
    mScrollRange = mLeft ? mLeft->GetBounds(1.0f).bottom / 2 : 0;
    mStarted = false;
    StartTimer(kCreditsTimerMs, 1);
}

// Each line of the file adds one line break to every text, an empty one where the column has
// nothing to show. On failure the texts are left as they came.
void TCredits::ReadFile(std::string& left, std::string& right, std::string& full) const {
    std::string text;
    if (mFile.IsEmpty() || !ReadWholeFile(mFile, text)) {
        DebugOut(TString::Format("TCredits: the credits file '%s' cannot be read", mFile));
        return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // When the last line has no line break, this passes the end of the text and stops the
        // loop.
        start = end + 1;
        // Only the first bar splits: "a|b|c" gives "a" on the left and "b|c" on the right.
        const std::size_t bar = line.find('|');
        if (bar != std::string::npos) {
            left += FormatCreditLine(line.substr(0, bar)).CStr();
            right += FormatCreditLine(line.substr(bar + 1)).CStr();
            full += "\n";
        } else {
            left += "\n";
            right += "\n";
            full += FormatCreditLine(line).CStr();
        }
    }
}

// With a white header, "  [Art] Ann " becomes "<font color='ffffffff'>Art</font> Ann" and a line
// break. A blank line yields the break alone and so still takes up a row.
TString TCredits::FormatCreditLine(const std::string& line) const {
    std::size_t end = line.size();
    while (end > 0 && IsSpaceChar(static_cast<unsigned char>(line[end - 1]))) --end;
    std::size_t begin = 0;
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        if (line[i] == '[') {
            out += "<font color='" + mHeaderColorHex + "'>";
        } else if (line[i] == ']') {
            out += "</font>";
        } else {
            out += line[i];
        }
    }
    out += '\n';
    return TString(out.c_str());
}

// Moves nothing itself: the offset comes from the clock, so late ticks make the scroll coarser but
// not slower.
bool TCredits::OnTimer() {
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return true;
}

// The product of a long period and a tall text passes 32 bits; it is taken in 64.
float TCredits::ScrollOffset(std::uint32_t now) {
    // With a pause of 2000, a period of 20000 and a range of 1000, 7000 ms after the start t is
    // 5000 and the offset 5000 * 1000 / 20000 = 250. At 22000 ms t is 0 again and the text is back
    // at the top.
    if (!mStarted) {
        mStarted = true;
        mStartTime = now;
    }
    const std::uint32_t elapsed = now - mStartTime;
    // Guards the next line against a remainder by zero and against the unsigned subtraction
    // wrapping during the pause.
    if (mPeriod == 0 || elapsed < mIntroPause) return 0.0f;
    const std::uint64_t t = (elapsed - mIntroPause) % mPeriod;
    const std::uint64_t range = static_cast<std::uint64_t>(std::max(0, mScrollRange));
    return static_cast<float>(t * range / mPeriod);
}

void TCredits::Draw() {
    // Taken before the renderer check, so the first call starts the clock even if nothing can be
    // drawn.
    const float offset = ScrollOffset(GetEngineTime());
    TRenderer* renderer = TRenderer::Instance();
    if (!renderer) return;
    TBegin2dGuard block(renderer->Begin2d());
    const std::uint32_t width = static_cast<std::uint32_t>(GetWidth());
    const std::uint32_t gap = static_cast<std::uint32_t>(std::max(0, mColumnGap));
    const int middle = static_cast<int>(width / 2);
    const int halfGap = static_cast<int>(gap / 2);
    // The first line drawn is the one the scroll has reached, at the top; drawn a line higher, as if the window
    // were a line taller, it would be outside the window and the first credit would never show.
    const int bottom = GetHeight() + mFontSize;
    const float top = 0.0f;
    // The side columns lie half a gap from the middle: for a width of 800, columns of 300 and a
    // gap of 20, they start at x 90 and 410.
    const struct {
        TTextGraphic* column;
        int x;
    } columns[] = {{mLeft.get(), middle - mColumnWidth - halfGap}, {mRight.get(), middle + halfGap}, {mFull.get(), 0}};
    for (const auto& c : columns) {
        if (!c.column) continue;
        c.column->firstVisibleLine = offset / static_cast<float>(mFontSize);
        c.column->Draw(TVec2(static_cast<float>(c.x), top), bottom, 1.0f, 1.0f, nullptr);
    }
}

}  // namespace Brassmoor
