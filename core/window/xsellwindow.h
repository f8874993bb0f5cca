#pragma once

#include "core/base/tstring.h"
#include "core/script/luabind.h"
#include "core/window/window.h"

namespace TS50 {

// The cross-sell page: a dialog script lays it out (descriptions "descrip1".."descrip8", link buttons
// "xsellbutton1".."xsellbutton7", "sitelogo", "vantrelllogo", the site button "gamesite", "centertext1" and
// "centertext2") and calls the Lua global SetupXSell, which fills it from the cross-sell XML file named by the
// style's "config"; LaunchGameLink(n) opens game n's page (1..7) or the site's (0 or 8) in the browser. The two
// globals are bound to the newest cross-sell window and disappear with it. Only http and https addresses are
// opened, and a link colour that is not six hexadecimal digits becomes the default blue. Main thread only.
class TXSellWindow : public TWindow {
    TS_DECLARE_CLASS_FACTORY(TXSellWindow, TWindow, TXSellWindow::Create)

public:
    static constexpr int kGameLinks = 7;
    static constexpr int kEntries = 8;

    static TWindow* Create();

    TXSellWindow();
    ~TXSellWindow() override;

    // Reads "config" (default "xsell/xsell.xml") and "autoexpand" (default false).
    void Init(TWindowStyle& style) override;

    // Fills the page from the cross-sell file; entries it does not have are hidden.
    void SetupXSell();
    // 1..7: game n's page; 0 and 8: the site's. Other numbers and addresses that are not http or https open
    // nothing (logged). False when nothing was opened.
    bool LaunchGameLink(int index);

    const TString& GetGameLink(int index) const { return mGameLinks[index - 1]; }
    const TString& GetSiteLink() const { return mSiteLink; }

private:
    void Hide(const TString& name);
    void SetChildText(const TString& name, const TString& text);
    // Treats the positions the script gave the buttons and logos as their centres.
    void CentreButtons();

    TString mGameLinks[kGameLinks];
    TString mSiteLink;
    TString mConfig;
    bool mAutoExpand = false;
    TLuaBindings mBindings;
};

// The colour as written into the link markup: six hexadecimal digits as given, anything else the default.
TString CheckedLinkColour(const TString& colour);

}  // namespace TS50
