#pragma once

// Stand-in for the window manager until the window system lands: it keeps only what the application shell calls
// and does nothing else.
namespace TS50 {

// The window tree, modal stack and window script.
class TWindowManager {
public:
    // Set while a movie takes the user's input; mouse buttons are dropped meanwhile.
    bool IsInputBlocked() const { return mInputBlocked; }
    void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }
    bool HasScreen() const { return mScreenWidth > 0; }
    void SetScreen(int width, int height) {
        mScreenWidth = width;
        mScreenHeight = height;
    }
    void SetStringTablePresent(bool present) { mStringTable = present; }
    // The window script's handling of a close request.
    void OnCloseRequest() {}
    void DestroyAll() {}

private:
    bool mInputBlocked = false;
    bool mStringTable = false;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
};

}  // namespace TS50
