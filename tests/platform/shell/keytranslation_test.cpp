/*
 * Checks how TranslateVirtualKey maps virtual keys to engine codes: printable keys to their
 * character, special keys to negative numbers. A key it knows returns true and writes the code;
 * one it does not know returns false and leaves the output as it was.
 */
#include "platform/shell/keytranslation.h"

#include <gtest/gtest.h>

#include "host/win/keys.h"

namespace TS50 {
namespace {

TEST(EngineKeys, VirtualKeysTranslate) {
    using namespace host;
    struct Case {
        int vk;
        int code;
    } cases[] = {
        {VK_UP, -128},      {VK_DOWN, -127},    {VK_LEFT, -126},     {VK_RIGHT, -125},    {VK_INSERT, -124},
        {VK_PRIOR, -123},   {VK_NEXT, -122},    {VK_SHIFT, -121},    {VK_CONTROL, -120},  {VK_MENU, -119},
        {VK_DELETE, -1},    {VK_F1, -100},      {VK_F12, -89},       {VK_F13, 0},         {VK_F24, 0},
        {VK_NUMPAD0, '0'},  {VK_NUMPAD9, '9'},  {VK_MULTIPLY, '*'},  {VK_ADD, '+'},       {VK_OEM_PLUS, '+'},
        {VK_SEPARATOR, 10}, {VK_SUBTRACT, '-'}, {VK_OEM_MINUS, '-'}, {VK_DECIMAL, '.'},   {VK_OEM_PERIOD, '.'},
        {VK_DIVIDE, '/'},   {VK_OEM_2, '/'},    {VK_OEM_1, ';'},     {VK_OEM_COMMA, ','}, {VK_OEM_3, '`'},
        {VK_OEM_4, '['},    {VK_OEM_5, '\\'},   {VK_OEM_6, ']'},     {VK_OEM_7, '\''},    {'A', 'A'},
        {'7', '7'},         {VK_BACK, 8},       {VK_TAB, 9},         {VK_RETURN, 13},     {VK_ESCAPE, 27},
        {VK_SPACE, 32},     {VK_END, 35},       {VK_HOME, 36},
    };
    for (const Case& c : cases) {
        // A starting value that no case expects shows that the code was really written. This
        // matters for F13 and F24, which return true with code 0.
        int code = 12345;
        EXPECT_TRUE(TranslateVirtualKey(c.vk, &code)) << c.vk;
        EXPECT_EQ(code, c.code) << "virtual key " << c.vk;
    }
}

// Narrowed to a signed byte, 0xFF would become -1, which is the code of VK_DELETE in the table
// above.
TEST(EngineKeys, KeysOutsideTheMappedSetAreDropped) {
    // These would wrap into the negative special codes if narrowed to a signed byte.
    for (int vk :
         {host::VK_NUMLOCK, host::VK_SCROLL, host::VK_LSHIFT, host::VK_RMENU, host::VK_OEM_102, 0xFF, 256, -5}) {
        int code = 12345;
        EXPECT_FALSE(TranslateVirtualKey(vk, &code)) << vk;
        EXPECT_EQ(code, 12345);
    }
}

}  // namespace
}  // namespace TS50
