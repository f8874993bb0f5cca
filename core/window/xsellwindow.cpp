/*
 * Fills a dialog of promoted games from an XML file and opens their web pages in the browser. The
 * constructor binds two Lua globals, Init takes the settings from the style, and the script then
 * calls SetupXSell, which writes the texts, stores the links, hides what has no entry and centres
 * the buttons. LaunchGameLink reads only those stored links, so before SetupXSell has run they are
 * empty and are refused.
 */
#include "core/window/xsellwindow.h"

#include <tinyxml.h>

#include <cctype>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"
#include "core/system/platform.h"
#include "core/window/textholder.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

constexpr const char* kDefaultConfig = "xsell/xsell.xml";
constexpr const char* kDefaultLinkColour = "003cff";

TString Numbered(const char* prefix, int n) { return TString::Format("%s%d", TString(prefix), n); }

bool IsWebLink(const TString& address) {
    std::string lower = address.CStr();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

// The result is put between quotes in the font tag, so nothing but six hex digits may pass: 00FF7f
// is kept, while #00FF7f has seven characters and yields the default.
TString CheckedLinkColour(const TString& colour) {
    const std::string text = colour.CStr();
    bool hex = text.size() == 6;
    for (char c : text) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    return hex ? colour : TString(kDefaultLinkColour);
}

TWindow* TXSellWindow::Create() { return new TXSellWindow(); }

TXSellWindow::TXSellWindow() : mConfig(kDefaultConfig) {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    // Without a manager or script the window is still made, only without its Lua globals.
    if (!script) return;
    mBindings.Bind(*script, "SetupXSell", this, &TXSellWindow::SetupXSell);
    mBindings.Bind(*script, "LaunchGameLink", this, &TXSellWindow::LaunchGameLink);
}

TXSellWindow::~TXSellWindow() = default;

void TXSellWindow::Init(TWindowStyle& style) {
    TWindow::Init(style);
    mConfig = style.GetString("config", kDefaultConfig);
    mAutoExpand = style.GetBool("autoexpand", false);
}

void TXSellWindow::Hide(const TString& name) {
    if (TWindow* window = FindChild(name, -1)) window->SetVisible(false);
}

void TXSellWindow::SetChildText(const TString& name, const TString& text) {
    // The cast gives null both for a missing child and for one that is no text holder, so either
    // is left alone.
    if (auto* holder = dynamic_cast<TTextHolder*>(FindChild(name, -1))) holder->SetText(text);
}

void TXSellWindow::SetupXSell() {
    std::string text;
    TiXmlDocument document;
    // Stays null when reading or parsing fails or the element is missing; count then stays 0 and
    // all eight entries are hidden below.
    const TiXmlElement* xsell = nullptr;
    if (!ReadWholeFile(mConfig, text)) {
        DebugOut(TString::Format("Cross-sell page %s cannot be read; its entries are hidden.", mConfig));
    } else if (!ParseXml(document, text.data(), text.size(), mConfig)) {
        DebugOut(TString::Format("Cross-sell page %s is not XML (%s); its entries are hidden.", mConfig,
                                 TString(document.ErrorDesc())));
    } else {
        const TiXmlNode* node = document.FirstChild("xsell");
        xsell = node ? node->ToElement() : nullptr;
        if (!xsell) DebugOut(TString::Format("Cross-sell page %s has no xsell element.", mConfig));
    }
    int count = 0;
    if (xsell) {
        for (const TiXmlElement* info = xsell->FirstChildElement("gameinfo"); info;
             info = info->NextSiblingElement("gameinfo")) {
            const int n = ++count;
            TString description = XmlAttribute(*info, "description");
            const TString linkText = XmlAttribute(*info, "linktext");
            if (linkText.IsNotEmpty()) {
                description += TString(" <u><font color=\"") + CheckedLinkColour(XmlAttribute(*info, "color")) +
                               "\"><a id='" + Numbered("xsellbutton", n) + "'>" + linkText + "</a></font></u>";
            }
            SetChildText(Numbered("descrip", n), description);
            // Entry 1 goes to slot 0 and entry 7 to slot 6. Entry 8 has no slot: its link becomes
            // the site link, unless a sitelink element read after the loop replaces it.
            if (n <= kGameLinks) {
                mGameLinks[n - 1] = XmlAttribute(*info, "link");
            } else if (n == kEntries) {
                mSiteLink = XmlAttribute(*info, "link");
            }
        }
        if (const TiXmlElement* site = xsell->FirstChildElement("sitelink")) {
            mSiteLink = XmlAttribute(*site, "link");
        } else {
            Hide("gamesite");
        }
        if (const TiXmlElement* centre = xsell->FirstChildElement("centertext")) {
            SetChildText("centertext1", XmlAttribute(*centre, "text1"));
            SetChildText("centertext2", XmlAttribute(*centre, "text2"));
        }
    }
    // With three entries in the file this hides 4 to 8; with eight or more it does nothing.
    for (int n = count + 1; n <= kEntries; ++n) {
        Hide(Numbered("descrip", n));
        Hide(Numbered("xsellbutton", n));
    }
    CentreButtons();
}

void TXSellWindow::CentreButtons() {
    TString names[kGameLinks + 3];
    for (int n = 1; n <= kGameLinks; ++n) names[n - 1] = Numbered("xsellbutton", n);
    names[kGameLinks] = "sitelogo";
    names[kGameLinks + 1] = "vantrelllogo";
    names[kGameLinks + 2] = "gamesite";
    for (const TString& name : names) {
        TWindow* window = FindChild(name, -1);
        if (!window) continue;
        const TRect rect = window->GetScreenRect();
        TWindowPoint topLeft{rect.left, rect.top};
        if (mAutoExpand && window->GetParent()) window->GetParent()->ScreenToClient(topLeft);
        // Moves the window up and left by half its size: 80 by 30 at (200, 100) goes to (160, 85).
        // Another run would shift it again.
        window->SetPosition(topLeft.x - window->GetWidth() / 2, topLeft.y - window->GetHeight() / 2);
    }
}

bool TXSellWindow::LaunchGameLink(int index) {
    const TString* link = nullptr;
    if (index >= 1 && index <= kGameLinks) {
        link = &mGameLinks[index - 1];
    } else if (index == 0 || index == kEntries) {
        link = &mSiteLink;
    }
    // Still null for numbers such as -1 or 9, which match neither range.
    if (!link) {
        DebugOut(TString::Format("LaunchGameLink: there is no link %d.", index));
        return false;
    }
    if (!IsWebLink(*link)) {
        DebugOut(TString::Format("LaunchGameLink: link %d ('%s') is not an http or https address; not opened.", index,
                                 *link));
        return false;
    }
    TPlatform* platform = GetPlatform();
    if (!platform) {
        DebugOut(TString::Format("LaunchGameLink: no platform to open link %d ('%s').", index, *link));
        return false;
    }
    return platform->OpenURL(*link);
}

}  // namespace TS50
