#pragma once

#include <cstddef>

namespace TS50 {
class TWindow;
class TWindowManager;
}  // namespace TS50

namespace Brassmoor {

// A window type that dialog scripts make by its name.
struct WindowType {
    const char* name;
    TS50::TWindow* (*create)();
};

// A table of window types: the game's own, or one the program entry adds.
struct WindowTypeTable {
    const WindowType* types = nullptr;
    std::size_t count = 0;

    const WindowType* begin() const { return types; }
    const WindowType* end() const { return types + count; }
};

template <std::size_t N>
constexpr WindowTypeTable TableOf(const WindowType (&types)[N]) {
    return {types, N};
}

// The game's window types, one line per screen type (windowtypes.cpp).
WindowTypeTable GameWindowTypes();

// Registers every type of the table with the window manager under its name.
void RegisterWindowTypes(TS50::TWindowManager& manager, WindowTypeTable table);

}  // namespace Brassmoor
