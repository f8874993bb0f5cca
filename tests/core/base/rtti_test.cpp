/*
 * Checks the class identity that the TS_DECLARE macros give a class: an id, a name, a kind test
 * and the cast built on them. Two unrelated trees are declared, rooted at TWindow and TSprite. An
 * id is made from a function address, either that of the factory named in the macro or that of the
 * class's own ClassId. IsKindOf accepts the ids of an object's class and of its bases, and
 * CheckedCast yields a pointer or null accordingly.
 */
#include "core/base/rtti.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace TS50::rtti_test {
namespace {

// A small family shaped like the engine's windows (ids are factories) and sprites (ids return themselves).
class TWindow {
    // The macro must leave the access public, since the tests use Create and ClassId from outside
    // while a class starts out private.
    TS_DECLARE_ROOT_CLASS_FACTORY(TWindow, Create)
    static TWindow* Create() { return new TWindow; }
    // Factories return TWindow pointers and objects are deleted through them, which needs a
    // virtual destructor.
    virtual ~TWindow() = default;
};

class TText : public TWindow {
    // The Create below hides TWindow::Create, so the address passed on here, and with it the id,
    // differs from the base's.
    TS_DECLARE_CLASS_FACTORY(TText, TWindow, Create)
    static TWindow* Create() { return new TText; }
};

class TTextEdit : public TText {
    TS_DECLARE_CLASS_FACTORY(TTextEdit, TText, Create)
    static TWindow* Create() { return new TTextEdit; }
};

// The class inherits TWindow::Create, but an id made from that would equal the id of TWindow, so
// its own ClassId serves instead.
class TModalWindow : public TWindow {
    TS_DECLARE_CLASS(TModalWindow, TWindow)
};

class TScreen : public TModalWindow {
    TS_DECLARE_CLASS(TScreen, TModalWindow)
};

class TSprite {
    TS_DECLARE_ROOT_CLASS(TSprite)
    virtual ~TSprite() = default;
};

class TAnimatedSprite : public TSprite {
    TS_DECLARE_CLASS(TAnimatedSprite, TSprite)
};

TEST(ClassIdentity, IdsAreTheFactoryOrTheirOwnFunctionAndAllDistinct) {
    EXPECT_EQ(TWindow::ClassId(), MakeClassId(&TWindow::Create));
    EXPECT_EQ(TText::ClassId(), MakeClassId(&TText::Create));
    EXPECT_EQ(TModalWindow::ClassId(), MakeClassId(&TModalWindow::ClassId));
    EXPECT_EQ(TSprite::ClassId(), MakeClassId(&TSprite::ClassId));

    const std::set<TClassId> ids = {TWindow::ClassId(),        TText::ClassId(),   TTextEdit::ClassId(),
                                    TModalWindow::ClassId(),   TScreen::ClassId(), TSprite::ClassId(),
                                    TAnimatedSprite::ClassId()};
    // A set drops equal values, so seven entries mean that no two classes share an id.
    EXPECT_EQ(ids.size(), 7u);
}

TEST(ClassIdentity, IsKindOfAcceptsOwnAndBaseIdsOnly) {
    const TWindow window;
    const TText text;
    const TTextEdit edit;
    const TScreen screen;
    // Each name reads object/id. Matching goes only towards the root: a TText is a TWindow, but a
    // TWindow is not a TText, and the TModalWindow branch does not match a TTextEdit. A null id
    // matches nothing.
    struct WindowCase {
        const char* name;
        const TWindow* object;
        TClassId id;
        bool accepted;
    } windowCases[] = {
        {"window/window", &window, TWindow::ClassId(), true},
        {"window/text", &window, TText::ClassId(), false},
        {"text/text", &text, TText::ClassId(), true},
        {"text/window", &text, TWindow::ClassId(), true},
        {"text/textedit", &text, TTextEdit::ClassId(), false},
        {"textedit/window", &edit, TWindow::ClassId(), true},
        {"textedit/text", &edit, TText::ClassId(), true},
        {"textedit/modal", &edit, TModalWindow::ClassId(), false},
        {"screen/modal", &screen, TModalWindow::ClassId(), true},
        {"screen/window", &screen, TWindow::ClassId(), true},
        {"screen/text", &screen, TText::ClassId(), false},
        {"textedit/null id", &edit, nullptr, false},
    };
    for (const WindowCase& c : windowCases) {
        EXPECT_EQ(c.object->IsKindOf(c.id), c.accepted) << c.name;
        EXPECT_EQ(c.object->IsA(c.id), c.accepted) << c.name;
    }

    const TSprite sprite;
    const TAnimatedSprite animated;
    struct SpriteCase {
        const char* name;
        const TSprite* object;
        TClassId id;
        bool accepted;
    } spriteCases[] = {
        {"sprite/sprite", &sprite, TSprite::ClassId(), true},
        {"sprite/animated", &sprite, TAnimatedSprite::ClassId(), false},
        {"sprite/window", &sprite, TWindow::ClassId(), false},
        {"animated/animated", &animated, TAnimatedSprite::ClassId(), true},
        {"animated/sprite", &animated, TSprite::ClassId(), true},
    };
    for (const SpriteCase& c : spriteCases) EXPECT_EQ(c.object->IsKindOf(c.id), c.accepted) << c.name;
}

TEST(ClassIdentity, ClassNamesAndVirtualDispatchThroughTheBase) {
    TTextEdit edit;
    // Both calls go through a base reference, so the answers have to come from the object's real
    // class.
    TWindow& asWindow = edit;
    EXPECT_EQ(std::string(asWindow.GetClassName()), "TTextEdit");
    EXPECT_TRUE(asWindow.IsKindOf(TText::ClassId()));
    EXPECT_EQ(std::string(TScreen().GetClassName()), "TScreen");
    EXPECT_EQ(std::string(TSprite().GetClassName()), "TSprite");
}

TEST(ClassIdentity, CheckedCast) {
    TTextEdit edit;
    TWindow window;
    TWindow* asWindow = &edit;
    EXPECT_EQ(CheckedCast<TText>(asWindow), static_cast<TText*>(&edit));
    EXPECT_EQ(CheckedCast<TTextEdit>(asWindow), &edit);
    // The pointed-to object decides, not the pointer type: a plain TWindow gives null where the
    // TTextEdit above passed.
    EXPECT_EQ(CheckedCast<TText>(&window), nullptr);
    EXPECT_EQ(CheckedCast<TText>(static_cast<TWindow*>(nullptr)), nullptr);
    EXPECT_EQ(CheckedCast<TModalWindow>(asWindow), nullptr);

    const TWindow* constWindow = &edit;
    const TText* constText = CheckedCast<TText>(constWindow);
    EXPECT_EQ(constText, static_cast<const TText*>(&edit));

    // The factory's object belongs to the caller, hence the unique_ptr. Its static type is
    // TWindow, yet the cast finds the TText behind it.
    std::unique_ptr<TWindow> made(TText::Create());
    EXPECT_NE(CheckedCast<TText>(made.get()), nullptr);
}

}  // namespace
}  // namespace TS50::rtti_test
