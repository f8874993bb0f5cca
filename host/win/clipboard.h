#pragma once

#include <string>

#include "host/win/types.h"

// The clipboard, shaped like Win32 (open, empty, set or get, close), over SDL2's clipboard text. Both text formats
// carry UTF-8 here and reach the same system clipboard, so text set in one format reads back in the other.
namespace host {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// One opener at a time; FALSE while it is open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// The calls below fail while the clipboard is not open.
BOOL EmptyClipboard();
// Needs no open clipboard.
BOOL IsClipboardFormatAvailable(UINT format);
// The text ends at its first zero byte.
BOOL SetClipboardData(UINT format, const std::string& text);
// FALSE when there is no text.
BOOL GetClipboardData(UINT format, std::string* text);

}  // namespace host
