/*
 * Drives edit fields as a user would and checks what they hold, what they show and what they tell
 * the dialog. Most tests send key and character events to the window manager, which hands them to
 * the focused edit, so the focus has to be set first. Change messages end up in the recording
 * dialog, where they are counted by the edit's name; that is why each row of the editing table
 * names its own edit.
 */
#include <gtest/gtest.h>

#include "core/text/textgraphic.h"
#include "core/window/text.h"
#include "tests/core/window/widgettestsupport.h"

namespace window_test {
namespace {

// An edit whose clipboard the test fills.
class ClipboardEdit : public TTextEdit {
public:
    TString clipboard;

protected:
    TString ReadClipboard() const override { return clipboard; }
};

class TextEditTest : public WidgetTest {
protected:
    ClipboardEdit* AddEdit(const char* name, int y, bool focus = true) {
        auto* edit = new ClipboardEdit();
        edit->SetName(name);
        edit->SetPosition(10, y);
        dialog_->AddChild(edit, true);
        edit->CreateGraphic("", 200, 24, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1));
        edit->SetUtf8(true);
        if (focus) manager_->SetFocus(edit);
        return edit;
    }
    void Char(std::uint32_t c) { manager_->HandleEvent(Event(kEventCharacter, 0, 0, static_cast<int>(c))); }
    void Key(int key, std::uint32_t modifiers = 0) {
        manager_->HandleEvent(Event(kEventKeyDown, 0, 0, key, modifiers));
    }
    void Type(const char* text) {
        for (const char* p = text; *p; ++p) Char(static_cast<unsigned char>(*p));
    }
    // The whole string has to match, so the count for "7 edit1" takes in no message of "7 edit10".
    int Changes(const char* name) const {
        int count = 0;
        for (const std::string& m : dialog_->messages) count += m == std::string("7 ") + name ? 1 : 0;
        return count;
    }
};

// Steps are characters, except: '<' Left, '>' Right, '\b' Backspace, '~' Delete, 'V' Ctrl+V.
struct EditCase {
    const char* what;
    const char* steps;
    const char* text;
    int caret;
    // Change messages over all steps. This can exceed the number of real changes, because a
    // refused character is reported too.
    int changes;
    int limit = 10;
    const char* refused = "";
    const char* clipboard = "";
};

// In "ab<<c" the caret goes from 2 to 0 and c lands in front: text "cab", caret 1, and three
// messages, since moving the caret reports nothing. In the last row the refused x is removed
// first, so "axbxcd" becomes "abcd" and is then cut to "abc"; cutting first would leave only "ab".
TEST_F(TextEditTest, EditingTable) {
    const EditCase cases[] = {
        {"typing inserts at the caret", "ab<<c", "cab", 1, 3},
        {"backspace removes before the caret", "abc<\b", "ac", 1, 4},
        {"backspace at the start changes nothing", "ab<<\b", "ab", 0, 2},
        {"delete removes at the caret and reports it", "abc<<~", "ac", 1, 4},
        {"delete at the end changes nothing", "ab~", "ab", 2, 2},
        {"left stops at the start", "a<<<", "a", 0, 1},
        {"right stops at the end", "ab<>>>", "ab", 2, 2},
        {"a full edit takes nothing more", "abcd", "abc", 3, 3, 3},
        {"refused characters are reported but not taken", "axb", "ab", 2, 3, 10, "x"},
        {"a control character is reported but not taken", "a\x01", "a", 1, 2},
        {"paste replaces the text without control characters", "zV", "ab", 2, 2, 10, "", "a\tb"},
        {"paste keeps to the length limit", "V", "abc", 3, 1, 3, "", "abcdef"},
        {"paste drops refused characters before the limit", "V", "abc", 3, 1, 3, "x", "axbxcd"},
    };
    int serial = 0;
    for (const EditCase& c : cases) {
        const std::string name = "edit" + std::to_string(serial++);
        ClipboardEdit* edit = AddEdit(name.c_str(), 10);
        edit->SetLengthLimit(c.limit);
        edit->SetIgnore(c.refused);
        edit->clipboard = c.clipboard;
        for (const char* p = c.steps; *p; ++p) {
            switch (*p) {
                case '<':
                    Key(kKeyLeft);
                    break;
                case '>':
                    Key(kKeyRight);
                    break;
                case '~':
                    Key(kKeyDelete);
                    break;
                case 'V':
                    // Only the key press is sent, with no character after it. A row therefore
                    // cannot type a capital V.
                    Key('V', kModControl);
                    break;
                default:
                    // Backspace comes through here as a character, while Delete and the arrows are
                    // sent as keys.
                    Char(static_cast<unsigned char>(*p));
                    break;
            }
        }
        manager_->ProcessMessages();
        EXPECT_EQ(edit->GetText(), TString(c.text)) << c.what;
        EXPECT_EQ(edit->GetCaret(), c.caret) << c.what;
        EXPECT_EQ(Changes(name.c_str()), c.changes) << c.what;
        dialog_->RemoveChild(edit);
        manager_->SafeDestroyWindow(edit);
        manager_->SetFocus(nullptr);
    }
}

TEST_F(TextEditTest, ANonAsciiCharacterNeedsUtf8OrPassword) {
    ClipboardEdit* edit = AddEdit("e", 10);
    edit->SetUtf8(false);
    // With UTF-8 off, 0xE9 is dropped and the text stays empty. Password mode alone is enough to
    // let it in, so the second try makes it character 0.
    Char(0xE9);
    EXPECT_EQ(edit->GetText(), TString());
    edit->SetPassword(true);
    Char(0xE9);
    EXPECT_EQ(edit->GetText().GetChar(0), 0xE9u);
}

TEST_F(TextEditTest, APasswordShowsOneStarPerCharacter) {
    ClipboardEdit* edit = AddEdit("secret", 10, false);
    edit->SetPassword(true);
    edit->SetText("a<c");
    EXPECT_EQ(edit->GetText(), TString("a<c"));
    // One star stands for each of the three characters, and '<' gets no escape here as it would in
    // a plain edit.
    EXPECT_EQ(edit->GetGraphic()->GetText(), TString("***"));
}

// Markup typed into an edit is shown as typed.
TEST_F(TextEditTest, TypedMarkupIsShownAsText) {
    ClipboardEdit* edit = AddEdit("e", 10, false);
    edit->SetText("<b>\\");
    // A backslash is put before '<' and before a backslash, while '>' stays as it is, so four
    // characters become six.
    EXPECT_EQ(edit->GetGraphic()->GetText(), TString("\\<b>\\\\"));
}

TEST_F(TextEditTest, TabMovesRoundTheShownEditsOfTheDialog) {
    ClipboardEdit* a = AddEdit("a", 10, false);
    ClipboardEdit* b = AddEdit("b", 40, false);
    ClipboardEdit* c = AddEdit("c", 70, false);
    EXPECT_EQ(a->GetTabGroup(), c->GetTabGroup());
    manager_->SetFocus(a);
    Char(kKeyTab);
    EXPECT_EQ(manager_->GetFocus(), b);
    // A hidden edit drops out of the round: Tab now goes from a straight to c, and from c back to
    // a.
    b->SetVisible(false);
    manager_->SetFocus(a);
    Char(kKeyTab);
    EXPECT_EQ(manager_->GetFocus(), c);
    Char(kKeyTab);
    EXPECT_EQ(manager_->GetFocus(), a);
}

// Enter in an edit presses the dialog's default button, unless the edit's style keeps Enter in the edit.
TEST_F(TextEditTest, AnEditThatKeepsEnterPressesNoDefaultButton) {
    std::vector<std::string> trace;
    auto* ok = new FakeButton("ok", &trace);
    ok->SetFlags(ok->GetFlags() | kWindowDefault);
    dialog_->AddChild(ok, false);
    Run("MakeDialog{ TextEdit{ name = 'kept', keepenter = true, x = 10, y = 10, w = 200, h = 24 },"
        "  TextEdit{ name = 'passed', x = 10, y = 40, w = 200, h = 24 } }");
    manager_->SetFocus(dialog_->FindChild("kept", -1));
    Char(kKeyEnter);
    EXPECT_TRUE(trace.empty());
    // The kept Enter still reaches the dialog, as one change message.
    EXPECT_EQ(Changes("kept"), 1);
    manager_->SetFocus(dialog_->FindChild("passed", -1));
    Char(kKeyEnter);
    EXPECT_EQ(trace, std::vector<std::string>{"ok: action"});
}

}  // namespace
}  // namespace window_test
