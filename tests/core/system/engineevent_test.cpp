/*
 * Walks a table of key codes and compares the name GetKeyName gives for each with the expected
 * text.
 */
#include "core/system/engineevent.h"

#include <gtest/gtest.h>

namespace TS50 {
namespace {

TEST(EngineKeys, Names) {
    struct Case {
        int code;
        // Names are UTF-8 text, so code 0xE9 must come back as the two bytes C3 A9 rather than
        // one.
        const char* name;
    } cases[] = {
        {13, "Enter"},      {27, "Escape"},     {9, "Tab"},           {8, "Backspace"}, {-128, "Up"},
        {-127, "Down"},     {-126, "Left"},     {-125, "Right"},      {-124, "Paste"},  {-123, "PageUp"},
        {-122, "PageDown"}, {-121, "ShiftKey"}, {-120, "ControlKey"}, {-119, "AltKey"}, {-1, "Delete"},
        {-100, "F1"},       {-89, "F12"},       {'A', "A"},           {'/', "/"},       {0xE9, "\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetKeyName(c.code).CStr(), c.name) << c.code;
}

}  // namespace
}  // namespace TS50
