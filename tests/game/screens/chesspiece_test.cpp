#include "game/screens/chesspiece.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/mat.h"
#include "core/model/daefile.h"
#include "core/model/modelinstance.h"
#include "core/model/p3dfile.h"
#include "core/model/skinmesh.h"
#include "core/render/effect.h"
#include "core/render/texture.h"
#include "tests/game/screens/screentest.h"

namespace game_test {
namespace {

using Brassmoor::TChessPiece;
using TS50::TVec3;

int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
// The ruby of the pawn's head: red well above green and blue.
bool IsRuby(std::uint32_t p) { return Red(p) > 40 && Red(p) > 2 * Green(p) + 10 && Red(p) > 2 * Blue(p) + 10; }
bool IsInk(std::uint32_t p) { return std::max({Red(p), Green(p), Blue(p)}) < 40; }

// The chess-piece sample from its layout over the GL screen, with the generated models.
class ChessPieceTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The model files' factories, as the platform registers them.
        TS50::TP3dFile::RegisterFactories(*assets_);
        TS50::TDaeFile::RegisterFactories(*assets_);
        // The screen's size, as the display mode tells the renderer: perspective views are fitted to it.
        renderer_->SetOption("width", std::to_string(screen_.width).c_str());
        renderer_->SetOption("height", std::to_string(screen_.height).c_str());
    }
    TChessPiece* OpenChess() {
        dialog_ = Open("scripts/chesspiece.lua");
        return dialog_ ? TS50::CheckedCast<TChessPiece>(dialog_->FindChild("chesspiece", -1)) : nullptr;
    }
    // Where a point of the scene at the sample's start (angle 0) lands on the screen: the window's camera and
    // projection over its rectangle.
    static TS50::TWindowPoint Project(const TChessPiece& chess, const TVec3& at) {
        const TS50::TRect r = chess.GetScreenRect();
        TS50::TMat4 view, projection;
        view.SetLookAt(TVec3(3.0f, 2.0f, 0.0f), TVec3(0.0f, 1.0f, 0.0f), TVec3(0.0f, 1.0f, 0.0f));
        projection.SetPerspective(0.1f, 100.0f, 3.14159265f / 2.0f,
                                  static_cast<float>(r.right - r.left) / static_cast<float>(r.bottom - r.top));
        const TS50::TVec4 clip =
            TS50::Vec4Transform(TS50::TVec4(at.x, at.y, at.z, 1.0f), TS50::Mat4Multiply(view, projection));
        TS50::TWindowPoint p;
        p.x = r.left + static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(r.right - r.left));
        p.y = r.top + static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(r.bottom - r.top));
        return p;
    }

    TS50::TModalWindow* dialog_ = nullptr;
};

// Every textured part of the pawn is toon-shaded with its own texture, the bands from "mesh/lum" and the ink pass
// as the parent; the collar, which has no texture, keeps the lit effect it came with. A toon effect shared by all
// parts would carry the head's texture into the base.
TEST_F(ChessPieceTest, EachTexturedPartIsToonShadedWithItsOwnTexture) {
    MountSampleArchive();
    TChessPiece* chess = OpenChess();
    ASSERT_NE(chess, nullptr) << LogText();
    ASSERT_TRUE(chess->GetModel1());
    TS50::TModel::TMeshDataList& parts = chess->GetModel1()->GetMeshDataList();
    ASSERT_EQ(parts.Size(), 3u) << LogText();
    struct Expect {
        const char* mesh;
        const char* texture;  // null: not toon-shaded
    };
    const Expect expected[] = {
        {"pawn_base", "models/chess/pawn_base"}, {"pawn_collar", nullptr}, {"pawn_head", "models/chess/pawn_head"}};
    std::size_t i = 0;
    for (auto it = parts.Begin(); it != parts.End(); ++it) {
        const TS50::TModel::TModelMeshData& part = *it;
        const Expect& e = expected[i++];
        SCOPED_TRACE(e.mesh);
        EXPECT_EQ(std::string(part.mesh->GetName().CStr()), e.mesh);
        ASSERT_TRUE(part.effect);
        auto* toon = TS50::CheckedCast<TS50::TToonShadingEffect>(part.effect.get());
        if (!e.texture) {
            EXPECT_EQ(toon, nullptr);
            EXPECT_NE(TS50::CheckedCast<TS50::T3dEffect>(part.effect.get()), nullptr);
            continue;
        }
        ASSERT_NE(toon, nullptr);
        ASSERT_TRUE(toon->GetTexture());
        EXPECT_EQ(std::string(toon->GetTexture()->GetName().CStr()).rfind(e.texture, 0), 0u)
            << toon->GetTexture()->GetName().CStr();
        ASSERT_TRUE(toon->GetShadingTexture());
        EXPECT_EQ(std::string(toon->GetShadingTexture()->GetName().CStr()).rfind("mesh/lum", 0), 0u);
        EXPECT_EQ(toon->GetCullMode(), 3);
        EXPECT_EQ(toon->GetMaterial().diffuse, TS50::TColor(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(toon->GetMaterial().ambient, TS50::TColor(0.2f, 0.2f, 0.2f, 1.0f));
        auto* ink = TS50::CheckedCast<TS50::TInkingEffect>(toon->GetParent().get());
        ASSERT_NE(ink, nullptr);
        EXPECT_EQ(ink->GetInkWidth(), 3.0f);
        EXPECT_EQ(ink->GetCullMode(), 2);
    }
    ASSERT_EQ(chess->GetToonEffects().size(), 2u);
    EXPECT_NE(chess->GetToonEffects()[0], chess->GetToonEffects()[1]);
    EXPECT_EQ(chess->GetModel2()->GetMeshDataList().Size(), 1u) << "the tower of the Collada file";
}

// The pieces turn at 0.7 radians a second on the window's clock: after 10 s the angle has wrapped once, to
// 7 - 2 pi.
TEST_F(ChessPieceTest, TheAngleTurnsAndWraps) {
    MountSampleArchive();
    TChessPiece* chess = OpenChess();
    ASSERT_NE(chess, nullptr);
    const float start = chess->GetAngle();
    for (int i = 0; i < 625; ++i) Step(16);
    EXPECT_NEAR(chess->GetAngle() - start, 7.0f - 6.2831855f, 0.02f);
}

// The mouse: the left button drags the window by the pointer's travel until it is released or the pointer leaves;
// the extra buttons nudge it left and right, the wheel up (forward) and down; every button code is taken.
TEST_F(ChessPieceTest, TheMouseDragsAndNudgesTheWindow) {
    MountSampleArchive();
    TChessPiece* chess = OpenChess();
    ASSERT_NE(chess, nullptr);
    TS50::TWindowPoint at;
    at.x = 100;
    at.y = 100;
    const TS50::TRect start = chess->GetRect();
    EXPECT_FALSE(chess->OnMouseMove(at)) << "no drag yet";
    EXPECT_TRUE(chess->OnMouseDown(at));
    EXPECT_TRUE(chess->IsDragging());
    TS50::TWindowPoint to = at;
    to.x += 30;
    to.y -= 12;
    EXPECT_TRUE(chess->OnMouseMove(to));
    EXPECT_EQ(chess->GetRect().left, start.left + 30);
    EXPECT_EQ(chess->GetRect().top, start.top - 12);
    EXPECT_TRUE(chess->OnMouseUp(to));
    EXPECT_FALSE(chess->IsDragging());
    EXPECT_FALSE(chess->OnMouseMove(at));
    EXPECT_TRUE(chess->OnMouseDown(at));
    EXPECT_TRUE(chess->OnMouseLeave());
    EXPECT_FALSE(chess->IsDragging());

    struct Nudge {
        int code, dx, dy;
    };
    for (const Nudge& n :
         {Nudge{4, -5, 0}, Nudge{5, 5, 0}, Nudge{6, 0, -5}, Nudge{7, 0, 5}, Nudge{1, 0, 0}, Nudge{99, 0, 0}}) {
        SCOPED_TRACE(n.code);
        const TS50::TRect before = chess->GetRect();
        EXPECT_TRUE(chess->OnMouseButton(at, n.code));
        EXPECT_EQ(chess->GetRect().left, before.left + n.dx);
        EXPECT_EQ(chess->GetRect().top, before.top + n.dy);
    }
}

// Escape and the close button end the sample.
TEST_F(ChessPieceTest, EscapeAndCloseEndIt) {
    MountSampleArchive();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close");
        ASSERT_NE(OpenChess(), nullptr);
        if (escape) {
            Key(TS50::kKeyEscape);
        } else {
            ClickOn(dialog_, "close");
        }
        Step(20);
        manager_->DestroyPendingWindows();
        EXPECT_FALSE(IsOpen(dialog_));
    }
}

// Without the model files the pieces are empty instances that draw nothing; the border and the thumbs still are.
TEST_F(ChessPieceTest, WithoutTheModelsTheBorderAndThumbsAreStillDrawn) {
    TChessPiece* chess = OpenChess();
    ASSERT_NE(chess, nullptr);
    ASSERT_TRUE(chess->GetModel1());
    EXPECT_EQ(chess->GetModel1()->GetMeshDataList().Size(), 0u);
    EXPECT_TRUE(chess->GetToonEffects().empty());
    const std::vector<std::uint32_t> pixels = DrawWindows();
    const TS50::TRect r = chess->GetScreenRect();
    EXPECT_EQ(At(pixels, r.left, r.top + 300) & 0xFFFFFF, 0xFF0000u) << "the border";
    EXPECT_EQ(At(pixels, r.right - 1, r.bottom - 50) & 0xFFFFFF, 0xFF0000u);
}

// On the GL device the pawn's head is toon-shaded: its pixels fall into the flat bands of "mesh/lum" (dark,
// middle, light: 100, 180 and 255 of 255 times the ruby texture), with no gradient between; along its outline the
// ink lies between the ruby and what is behind. The base below it is ivory, not ruby.
TEST_F(ChessPieceTest, ThePawnIsDrawnInToonBandsWithInkAlongItsOutline) {
    MountSampleArchive();
    TChessPiece* chess = OpenChess();
    ASSERT_NE(chess, nullptr);
    chess->SetAngle(0.0f);
    const std::vector<std::uint32_t> pixels = DrawWindows();
    SaveShot("chesspiece.png", pixels);
    const TS50::TRect r = chess->GetScreenRect();
    EXPECT_EQ(At(pixels, r.left, r.top + 300) & 0xFFFFFF, 0xFF0000u) << "the border";

    // The head: a sphere of radius 0.24 about (0, 0.86, -1).
    const TS50::TWindowPoint centre = Project(*chess, TVec3(0.0f, 0.86f, -1.0f));
    const TS50::TWindowPoint top = Project(*chess, TVec3(0.0f, 1.1f, -1.0f));
    const int radius = std::abs(centre.y - top.y);
    ASSERT_GT(radius, 10);
    ASSERT_TRUE(IsRuby(At(pixels, centre.x, centre.y)))
        << std::hex << At(pixels, centre.x, centre.y) << std::dec << " at " << centre.x << "," << centre.y << LogText();
    const int levels[] = {196 * 100 / 255, 196 * 180 / 255, 196};
    int ruby = 0, banded = 0;
    int inBand[3] = {};
    for (int y = centre.y - radius; y <= centre.y + radius; ++y)
        for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
            const std::uint32_t p = At(pixels, x, y);
            if (!IsRuby(p)) continue;
            ++ruby;
            for (int b = 0; b < 3; ++b)
                if (std::abs(Red(p) - levels[b]) <= 12) {
                    ++banded;
                    ++inBand[b];
                    break;
                }
        }
    ASSERT_GT(ruby, radius * radius);
    EXPECT_GE(banded * 10, ruby * 9) << banded << " of " << ruby << " head pixels in a band (" << inBand[0] << " "
                                     << inBand[1] << " " << inBand[2] << ")";

    // Ink: leaving the head to the left and up, the last ruby pixel is followed by ink within a few pixels (to the
    // right the last thumb lies over it).
    struct Way {
        int dx, dy;
    };
    for (const Way& w : {Way{-1, 0}, Way{0, -1}}) {
        SCOPED_TRACE(std::to_string(w.dx) + "," + std::to_string(w.dy));
        int x = centre.x, y = centre.y;
        while (IsRuby(At(pixels, x + w.dx, y + w.dy)) && std::abs(x - centre.x) + std::abs(y - centre.y) < 3 * radius) {
            x += w.dx;
            y += w.dy;
        }
        bool inked = false;
        for (int k = 1; k <= 5; ++k) inked = inked || IsInk(At(pixels, x + k * w.dx, y + k * w.dy));
        EXPECT_TRUE(inked) << "at " << x << "," << y;
    }

    // The base, about (0.4, 0.1, -1) seen from the camera's side: ivory, its green close to its red.
    const TS50::TWindowPoint base = Project(*chess, TVec3(0.44f, 0.08f, -1.0f));
    const std::uint32_t b = At(pixels, base.x, base.y);
    EXPECT_FALSE(IsRuby(b)) << std::hex << b;
    EXPECT_GT(Green(b) * 10, Red(b) * 8) << std::hex << b;
}

// Where the top of a piece stands as last drawn: the skinned vertex of its last part that is highest in the bind
// pose.
TVec3 TopOf(TS50::TModelInstance& model) {
    TS50::TModel::TMeshDataList& parts = model.GetMeshDataList();
    TS50::TSkinMesh* skin = nullptr;
    for (auto it = parts.Begin(); it != parts.End(); ++it) skin = TS50::CheckedCast<TS50::TSkinMesh>(it->mesh.get());
    if (!skin) return TVec3(0.0f, -100.0f, 0.0f);
    const TS50::TVertex3d* bind = skin->GetBaseMesh()->GetNormalVertices();
    int top = 0;
    for (int i = 1; i < skin->GetNormalVertexCount(); ++i)
        if (bind[i].position.y > bind[top].position.y) top = i;
    return skin->GetNormalVertices()[top].position;
}

// Each piece plays its file's walk, looping on the modal parent's clock: the pawn the ".p3d" file's "walk", the
// tower the Collada file's animation. As that clock runs the pieces' tops sway, from the bind pose they start in;
// while it stands they hold still, whatever the window's own turn does.
TEST_F(ChessPieceTest, TheWalksAdvanceWithTheModalParentsClock) {
    MountSampleArchive();
    TChessPiece* chess = OpenChess();
    ASSERT_NE(chess, nullptr);
    const TS50::TClockPtr clock = dialog_->GetClock();
    const std::array<TS50::TModelInstance*, 2> models = {chess->GetModel1().get(), chess->GetModel2().get()};
    for (TS50::TModelInstance* model : models) {
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetAnimationInstances().Size(), 1u) << model->GetModelName().CStr();
        const TS50::T3dAnimationInstancePtr walk = *model->GetAnimationInstances().Begin();
        ASSERT_TRUE(walk->GetAnimation()) << model->GetModelName().CStr() << LogText();
        EXPECT_EQ(walk->GetClock(), clock);
        EXPECT_EQ(walk->GetLoopMode(), TS50::kLoopWrap);
    }
    const auto tops = [&] {
        DrawWindows();
        return std::array<TVec3, 2>{TopOf(*models[0]), TopOf(*models[1])};
    };
    const std::array<TVec3, 2> start = tops();
    EXPECT_NEAR(start[0].y, 1.1f, 0.01f) << "the pawn's head in the bind pose";
    EXPECT_NEAR(start[1].y, 1.3f, 0.01f) << "the tower's crown in the bind pose";

    for (int i = 0; i < 20; ++i) Step(16);
    const std::array<TVec3, 2> walked = tops();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_GT(std::fabs(walked[m].x - start[m].x) + std::fabs(walked[m].z - start[m].z), 0.05f) << "it sways";
        const auto walk = *models[m]->GetAnimationInstances().Begin();
        EXPECT_NEAR(walk->GetTime(), 0.32f, 0.02f);
    }

    EXPECT_FALSE(clock->Pause()) << "it was running";
    for (int i = 0; i < 20; ++i) Step(16);
    const std::array<TVec3, 2> held = tops();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_NEAR(held[m].x, walked[m].x, 1e-5f);
        EXPECT_NEAR(held[m].y, walked[m].y, 1e-5f);
        EXPECT_NEAR(held[m].z, walked[m].z, 1e-5f);
    }
    clock->Start();
}

}  // namespace
}  // namespace game_test
