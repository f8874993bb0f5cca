/*
 * Implements a slider whose value runs from 0 to 1, drawn as a three-piece rail with an image
 * window as its thumb. Init reads the styles, sets the pictures, derives the thickness from them
 * and places the thumb. Mouse input becomes a value through DragValue, and UpdateThumbPosition
 * does the reverse. Changes pass through SetValue, which clamps, moves the thumb and, unless
 * quiet, runs the script command and then tells the parent. The thumb is looked up afresh through
 * GetThumb whenever it is needed, since it can disappear once it is a child.
 */
#include "core/window/slider.h"

#include <cstdlib>

#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"
#include "core/script/luabudget.h"
#include "core/window/image.h"
#include "core/window/message.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

// Two triangles of three vertices each, drawn as a triangle list.
constexpr int kVerticesPerPiece = 6;
constexpr float kRailDepth = 0.1f;

}  // namespace

TWindow* TSlider::Create() { return new TSlider(); }

// The thumb belongs to the slider itself until SetThumbImages hands it over as a child window.
TSlider::TSlider() : mOwnThumb(new TImage(true)) {}

TSlider::~TSlider() = default;

// After the handover the thumb is known only by its registry id. A thumb that was deleted, or
// moved to another parent, gives null, so callers must test the result.
TImage* TSlider::GetThumb() const {
    if (mOwnThumb) return mOwnThumb.get();
    auto* thumb = CheckedCast<TImage>(FindMessageWindow(mThumbId));
    return thumb && thumb->GetParent() == this ? thumb : nullptr;
}

// The offset is that of the thumb's leading edge, and the travel is the room left beside the
// thumb. A length of 200 with a thumb of 40 leaves 160, so offset 80 gives 0.5; -10 gives 0 and
// 200 gives 1. A thumb that fills the slider gives 0, which also avoids dividing by zero.
float TSlider::DragValue(std::int32_t offset, std::int32_t length, std::int32_t thumbLength) {
    const std::int32_t travel = length - thumbLength;
    if (travel <= 0) return 0.0f;
    const float f = static_cast<float>(offset) / static_cast<float>(travel);
    const float v = f < 1.0f ? f : 1.0f;
    return v > 0.0f ? v : 0.0f;
}

void TSlider::Init(TWindowStyle& style) {
    TWindow::Init(style);
    // The styles are read once; a repeated Init runs only the base part.
    if (mStylesRead) return;
    mStylesRead = true;
    const int w = style.GetInt("w", 0);
    const int h = style.GetInt("h", 0);
    // The default of -1 stands for a style that was not given; the direction then follows the
    // shape, and only a width above the height makes it horizontal.
    if (style.GetNumber("hslider", -1.0) >= 0.0) {
        mHorizontal = style.GetBool("hslider", false);
    } else if (w > h) {
        mHorizontal = true;
    }
    const TString railTop = style.GetString("railtop", "");
    const TString railMid = style.GetString("railmid", "");
    const TString railBot = style.GetString("railbot", "");
    const TString thumb = style.GetString("sliderimage", "");
    const TString thumbHover = style.GetString("sliderrollimage", "");
    mScale = static_cast<float>(style.GetNumber("scale", 1.0));
    mCrossOffset = style.GetInt("yoffset", 0);
    // Quiet, so setting up the slider neither runs the command nor sends a message.
    SetValue(static_cast<float>(style.GetNumber("value", 0.0)), true);
    mCommand.reset(style.GetFunction("command"));
    const auto picture = [](const TString& name) { return TTexture::Get(name, TAssetNameSource::kData); };
    SetRailImages(picture(railTop), picture(railMid), picture(railBot));
    SetThumbImages(picture(thumb), picture(thumbHover));
    // Needed again after SetValue, because the thumb's size, and with it the travel, may have
    // changed with its picture.
    UpdateThumbPosition();
}

void TSlider::SetRailImages(const std::shared_ptr<TTexture>& top, const std::shared_ptr<TTexture>& middle,
                            const std::shared_ptr<TTexture>& bottom) {
    mRailImages[0] = top;
    mRailImages[1] = middle;
    mRailImages[2] = bottom;
    FitThickness();
}

void TSlider::SetThumbImages(const std::shared_ptr<TTexture>& normal, const std::shared_ptr<TTexture>& hover) {
    mThumbImages[0] = normal;
    mThumbImages[1] = hover;
    if (TImage* thumb = GetThumb()) thumb->SetImage(normal, mScale);
    // True on the first call only; later calls just change the pictures. The id is noted before
    // AddChild because GetThumb has nothing else to go by once mOwnThumb is released.
    if (mOwnThumb) {
        TImage* thumb = mOwnThumb.release();
        mThumbId = GetMessageWindowId(thumb);
        AddChild(thumb, true);
    }
    FitThickness();
}

// The thickness is the largest of the scaled rail widths and the thumb's extent with its offset.
// Rails 12 wide at scale 2 need 24; a horizontal slider with a thumb 30 high and an offset of -4
// needs 34, so its height becomes 34. The length is left alone.
void TSlider::FitThickness() {
    mThickness = 0;
    for (const auto& image : mRailImages) {
        if (!image) continue;
        const float width = static_cast<float>(image->GetWidth()) * mScale;
        if (width > static_cast<float>(mThickness)) mThickness = static_cast<std::int32_t>(width);
    }
    if (const TImage* thumb = GetThumb()) {
        const std::int32_t across = std::abs(mCrossOffset) + (mHorizontal ? thumb->GetHeight() : thumb->GetWidth());
        if (mThickness < across) mThickness = across;
    }
    if (mHorizontal) {
        SetSize(GetWidth(), mThickness);
    } else {
        SetSize(mThickness, GetHeight());
    }
}

void TSlider::UpdateThumbPosition() {
    TImage* thumb = GetThumb();
    if (!thumb) return;
    const std::int32_t travel = Length() - (mHorizontal ? thumb->GetWidth() : thumb->GetHeight());
    // With a travel of 160 and a value of 0.5 the thumb starts at 80; fractions are cut off.
    const auto offset = static_cast<std::int32_t>(static_cast<float>(travel) * mValue);
    if (mHorizontal) {
        thumb->SetPosition(offset, mCrossOffset);
    } else {
        thumb->SetPosition(mCrossOffset, offset);
    }
}

void TSlider::SetValue(float value, bool quiet) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(value > 0.0f)) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
    mValue = value;
    // Without a thumb the value is stored, but nobody is told. With one, even an unchanged value
    // notifies unless quiet.
    if (!GetThumb()) return;
    UpdateThumbPosition();
    if (quiet) return;
    RunCommand();
    Send(TMessage::kSliderValChanged);
}

// The message starts at the parent, not at the slider, and carries the slider's name so that the
// receiver can tell sliders apart.
void TSlider::Send(std::int32_t kind) {
    if (TWindow* parent = GetParent()) parent->SendMessageUp(new TMessage(kind, GetName()));
}

// Calls the script's GetClosure with the command and the value, and hands the function it returns
// to the window manager to run. If the call fails or returns something else, the command is
// dropped silently. The stack guard covers those early returns too.
void TSlider::RunCommand() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!mCommand || !script) return;
    // The command runs in the window script like a button's, handed the value through a closure.
    lua_State* L = script->GetOwnLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "GetClosure");
    mCommand->PushOn(L);
    lua_pushnumber(L, mValue);
    TLuaRun run(L);
    if (lua_pcall(L, 2, 1, 0) != 0 || !lua_isfunction(L, -1)) return;
    manager->OnScriptMessage(nullptr, new TLuaFunction(L));
}

// The thumb's corners in the slider's own coordinates, the same ones mouse points arrive in.
TRect TSlider::ThumbRect() const {
    const TImage* thumb = GetThumb();
    if (!thumb) return TRect();
    TWindowPoint a{0, 0};
    TWindowPoint b{thumb->GetWidth(), thumb->GetHeight()};
    thumb->ClientToParent(a);
    thumb->ClientToParent(b);
    return TRect(a.x, a.y, b.x, b.y);
}

void TSlider::ShowThumb(bool hover) {
    if (TImage* thumb = GetThumb()) thumb->SetImage(mThumbImages[hover ? 1 : 0], mScale);
}

// Fills the quad for one piece and returns the length it takes along the rail, 0 without a
// picture. The pictures are upright: their width lies across the rail and their height along it.
int TSlider::DrawRailPiece(const std::shared_ptr<TTexture>& image, int along, bool stretch, TVertexColored* quad) {
    if (!image) return 0;
    const float w = static_cast<float>(image->GetWidth());
    float length = static_cast<float>(image->GetHeight());
    if (stretch) {
        // The middle piece takes what the ends leave: a length of 200 with ends of 10 and 14 gives
        // 176.
        length = static_cast<float>(Length());
        for (int end : {0, 2}) {
            if (mRailImages[end]) length -= static_cast<float>(mRailImages[end]->GetHeight());
        }
    }
    // Centres the piece: 12 wide in a thickness of 34 starts at 11.
    const int across = (Across() - static_cast<int>(image->GetWidth())) / 2;
    static const float kCorners[kVerticesPerPiece][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    // Opacity 0.5 gives 127, placed in the top byte above plain white.
    const std::uint32_t alpha = static_cast<std::uint32_t>(mOpacity * 255.0f) & 0xFF;
    for (int i = 0; i < kVerticesPerPiece; ++i) {
        const float u = kCorners[i][0], v = kCorners[i][1];
        const float a = static_cast<float>(across) + w * u;
        const float b = static_cast<float>(along) + length * v;
        // A horizontal slider swaps the axes but keeps the texture coordinates, so the upright
        // picture lies along x.
        quad[i].x = mHorizontal ? b : a;
        quad[i].y = mHorizontal ? a : b;
        quad[i].z = kRailDepth;
        quad[i].color = alpha << 24 | 0xFFFFFF;
        quad[i].u = u;
        quad[i].v = v;
    }
    return static_cast<int>(length);
}

void TSlider::Draw() {
    TRenderer* renderer = TRenderer::Instance();
    TBegin2dGuard block(renderer->Begin2d());
    TVertexColored quad[kVerticesPerPiece] = {};
    TVertexSet set;
    // The set is tied to the array before it is filled; each pass rewrites the same six vertices
    // and draws them before the next piece.
    set.InitKind2(quad, kVerticesPerPiece);
    int along = 0;
    for (int piece = 0; piece < 3; ++piece) {
        const std::shared_ptr<TTexture>& image = mRailImages[piece];
        const int length = DrawRailPiece(image, along, piece == 1, quad);
        along += length;
        if (!image) continue;
        auto effect = renderer->Get2dEffect();
        if (piece == 0) {
            effect->SetBlendMode(0);
            effect->SetCullMode(1);
        }
        effect->SetTexture(image);
        renderer->DrawVertices(kPrimTriangleList, set);
    }
}

bool TSlider::OnMouseDown(const TWindowPoint& point) {
    const TImage* thumbWindow = GetThumb();
    if (!thumbWindow) return false;
    const TRect thumb = ThumbRect();
    if (thumb.Contains(point.x, point.y)) {
        // Keeps the point inside the thumb that was pressed, so the thumb does not jump. With the
        // thumb at 80, a press at 95 stores 15; moving to 111 gives offset 96 and, with a travel
        // of 160, the value 0.6.
        mGrab = point;
        thumbWindow->ParentToClient(mGrab);
        SetCapture(true);
        mDragging = 1;
        return true;
    }
    const std::int32_t along = mHorizontal ? point.x : point.y;
    const std::int32_t edge = mHorizontal ? thumb.left : thumb.top;
    // A press beside the thumb leaves the value alone and only asks for a page. With the thumb's
    // edge at 80, 50 sends page up and 150 page down.
    Send(along >= edge ? TMessage::kSliderPageDown : TMessage::kSliderPageUp);
    return true;
}

// Capture is held while the pointer is over the slider, and through a whole drag even outside it.
// Plain hovering returns false; only a drag changes the value and counts as handled.
bool TSlider::OnMouseMove(const TWindowPoint& point) {
    const bool overThumb = ThumbRect().Contains(point.x, point.y);
    ShowThumb(overThumb || mDragging == 1);
    if (GetClientRect().Contains(point.x, point.y) || mDragging == 1) {
        SetCapture(true);
    } else {
        SetCapture(false);
        ShowThumb(false);
    }
    const TImage* thumb = GetThumb();
    if (mDragging != 1 || !thumb) return false;
    const float value = mHorizontal ? DragValue(point.x - mGrab.x, GetWidth(), thumb->GetWidth())
                                    : DragValue(point.y - mGrab.y, GetHeight(), thumb->GetHeight());
    SetValue(value, false);
    return true;
}

// Ends a drag and ignores any other release. Inside the slider the capture stays for hovering;
// outside it is given up and the normal picture returns.
bool TSlider::OnMouseUp(const TWindowPoint& point) {
    if (mDragging != 1) return false;
    mDragging = 0;
    ShowThumb(ThumbRect().Contains(point.x, point.y));
    if (!GetClientRect().Contains(point.x, point.y)) {
        SetCapture(false);
        ShowThumb(false);
    }
    Send(TMessage::kSliderMouseUp);
    mGrab = TWindowPoint();
    return true;
}

bool TSlider::OnMouseLeave() {
    // A drag goes on outside the slider, so it keeps its capture and hover picture until the
    // button is released.
    if (mDragging == 1) return true;
    ShowThumb(false);
    SetCapture(false);
    return true;
}

}  // namespace TS50
