#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/color.h"
#include "core/base/tstring.h"
#include "core/window/window.h"

namespace TS50 {
class TTextGraphic;
}  // namespace TS50

namespace Brassmoor {

// The scrolling credits (window type "CreditsWindow"). The style's "file" holds one credit per line: "role|name"
// goes to two columns either side of the middle, any other line across the whole width; "[text]" is drawn in the
// header colour. After "intropause" ms from the first draw the text scrolls up, half its height every "time" ms,
// and starts again from the top. Without a period, or without the file (both logged), the text stands still or
// there is none.
class TCredits : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TCredits, TS50::TWindow, TCredits::Create)

public:
    static TS50::TWindow* Create();

    TCredits();
    ~TCredits() override;

    void Init(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;

    // The line as the text graphic's markup: trimmed, brackets as the header colour, with its line break.
    TS50::TString FormatCreditLine(const std::string& line) const;
    // The scroll offset in pixels at the engine time now; starts the clock on the first call.
    float ScrollOffset(std::uint32_t now);
    int GetScrollRange() const { return mScrollRange; }
    const TS50::TTextGraphic* GetColumn(int index) const;

private:
    void ReadFile(std::string& left, std::string& right, std::string& full) const;

    std::unique_ptr<TS50::TTextGraphic> mLeft, mRight, mFull;
    bool mStarted = false;
    std::uint32_t mStartTime = 0;
    int mScrollRange = 0;
    TS50::TString mFont;
    int mFontSize = 16;
    int mColumnGap = 0;
    std::uint32_t mPeriod = 0;
    std::uint32_t mIntroPause = 0;
    int mColumnWidth = 0;
    TS50::TColor mFontColor;
    std::string mHeaderColorHex;
    TS50::TString mFile;
};

}  // namespace Brassmoor
