#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace TS50 {

class TTexture;

// Coverage bitmaps of rasterised glyphs packed into a few texture pages, so that a glyph drawn again is one
// textured quad instead of its runs. Pages are filled shelf by shelf and only grow; Clear empties them.
class TGlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 4;
    // Larger bitmaps are not packed: such glyphs are drawn as runs.
    static constexpr int kMaxGlyphSize = 192;

    struct TPlace {
        int page = -1;
        int x = 0, y = 0, width = 0, height = 0;
    };

    ~TGlyphAtlas();

    // Copies the bitmap (alpha bytes, rows top first) into a page; false when it is too large, the atlas is full
    // or a page cannot be made or written.
    bool Add(const std::vector<std::uint8_t>& alpha, int width, int height, TPlace* place);
    // Makes the first page when there is none, so that the first glyph added makes no texture.
    void Reserve();
    const std::shared_ptr<TTexture>& Page(int index) const { return mPages[index].texture; }
    int PageCount() const { return static_cast<int>(mPages.size()); }
    void Clear();

private:
    struct TPage {
        std::shared_ptr<TTexture> texture;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
    };
    bool Fit(TPage& page, int width, int height, int* x, int* y);
    // A cleared page at the end; false when the atlas is full or the page cannot be made or written.
    bool AddPage();

    std::vector<TPage> mPages;
};

}  // namespace TS50
