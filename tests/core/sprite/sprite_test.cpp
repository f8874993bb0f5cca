/*
 * Builds small sprite trees and checks their drawing order, placement, ownership, bounds and live
 * count. Each sprite made by the fixture has a texture that appends its name to the fixture's list
 * when drawn, so a drawing pass can be compared as a list of names. Parents hold their children by
 * shared pointer, while a child only knows its parent by a pointer that has to be cleared when the
 * parent goes.
 */
#include "core/sprite/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "tests/support/stubtexture.h"

namespace TS50::testing {
namespace {

// A texture that notes its name in a shared draw log.
class LoggingTexture : public StubTexture {
public:
    LoggingTexture(const char* name, std::vector<std::string>* log) : StubTexture(10, 20, name), mLog(log) {}
    void Draw(const TDrawSpec& spec) override {
        mLog->push_back(GetName().CStr());
        // The spec is copied, so a test can still look at it after the drawing pass. It is null
        // until the first draw.
        lastSpec = std::make_unique<TDrawSpec>(spec);
    }
    std::unique_ptr<TDrawSpec> lastSpec;

private:
    std::vector<std::string>* mLog;
};

class SpriteTree : public ::testing::Test {
protected:
    std::shared_ptr<TSprite> Make(const char* name, std::int32_t order) {
        // Textures keep a bare pointer to the fixture's list, so they must not be drawn after the
        // fixture is gone.
        return TSprite::Create(order, std::make_shared<LoggingTexture>(name, &drawn));
    }
    std::vector<std::string> DrawRoot(TSprite& root, std::int32_t levels) {
        drawn.clear();
        // The list is emptied first, so the result holds this pass alone. A levels value of -1
        // draws all generations, and 0 the root without its children.
        root.Draw(TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), levels);
        return drawn;
    }
    std::vector<std::string> drawn;
};

TEST_F(SpriteTree, NegativeOrdersDrawBehindTheParentAndEqualOrdersKeepTheirAdditionOrder) {
    auto root = Make("root", 0);
    for (auto [name, order] : std::vector<std::pair<const char*, int>>{
             {"front0a", 0}, {"back-1", -1}, {"front2", 2}, {"back-5", -5}, {"front0b", 0}})
        root->AddChild(Make(name, order));
    using V = std::vector<std::string>;
    EXPECT_EQ(DrawRoot(*root, -1), (V{"back-5", "back-1", "root", "front0a", "front0b", "front2"}));
    EXPECT_EQ(DrawRoot(*root, 0), (V{"root"}));
    // Index 1 is "back-1" whether the children are counted in the order of addition or in drawing
    // order.
    root->GetChildren()[1]->SetVisible(false);
    EXPECT_EQ(DrawRoot(*root, -1), (V{"back-5", "root", "front0a", "front0b", "front2"}));
    root->SetVisible(false);
    EXPECT_TRUE(DrawRoot(*root, -1).empty());
}

TEST_F(SpriteTree, LevelsLimitTheGenerationsDrawn) {
    auto root = Make("root", 0), child = Make("child", 1), grandchild = Make("grandchild", 1);
    root->AddChild(child);
    child->AddChild(grandchild);
    using V = std::vector<std::string>;
    EXPECT_EQ(DrawRoot(*root, 1), (V{"root", "child"}));
    EXPECT_EQ(DrawRoot(*root, -1), (V{"root", "child", "grandchild"}));
}

TEST_F(SpriteTree, ChildrenDrawInsideTheirParentsPlacement) {
    auto root = Make("root", 0), child = Make("child", 1);
    root->AddChild(child);
    root->spec.transform.m[2] = TVec3(100.0f, 50.0f, 1.0f);
    root->spec.alpha = 0.5f;
    child->spec.transform.m[2] = TVec3(5.0f, 6.0f, 1.0f);
    DrawRoot(*root, -1);
    // The cast holds because Make gives its sprites a LoggingTexture, and lastSpec is set because
    // the child has just been drawn. The offsets add up, 100 + 5 and 50 + 6, and the root's alpha
    // of 0.5 carries over to the child.
    const TDrawSpec& drawnSpec = *static_cast<LoggingTexture&>(*child->GetTexture()).lastSpec;
    EXPECT_FLOAT_EQ(drawnSpec.transform.m[2].x, 105.0f);
    EXPECT_FLOAT_EQ(drawnSpec.transform.m[2].y, 56.0f);
    EXPECT_FLOAT_EQ(drawnSpec.alpha, 0.5f);
}

TEST_F(SpriteTree, AddChildMovesASpriteAndAddingTwiceChangesNothing) {
    auto first = Make("first", 0), second = Make("second", 0), child = Make("child", 1);
    EXPECT_TRUE(first->AddChild(child));
    // Adding a child that is already there still reports success, but the list must not grow.
    EXPECT_TRUE(first->AddChild(child));
    EXPECT_EQ(first->GetChildren().size(), 1u);
    EXPECT_TRUE(second->AddChild(child));
    EXPECT_TRUE(first->GetChildren().empty());
    EXPECT_EQ(child->GetParent(), second.get());
    EXPECT_TRUE(second->RemoveChild(child));
    EXPECT_FALSE(second->RemoveChild(child));
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(SpriteTree, ASpriteCannotJoinItsOwnSubtree) {
    auto root = Make("root", 0), child = Make("child", 1), grandchild = Make("grandchild", 1);
    root->AddChild(child);
    child->AddChild(grandchild);
    // Accepting this would close a ring from the root back to itself, and drawing with unlimited
    // levels would never end.
    EXPECT_FALSE(grandchild->AddChild(root));
    EXPECT_FALSE(child->AddChild(child));
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(grandchild->GetChildren().size(), 0u);
    using V = std::vector<std::string>;
    EXPECT_EQ(DrawRoot(*root, -1), (V{"root", "child", "grandchild"})) << "the tree is unchanged and finite";
}

TEST_F(SpriteTree, AChildOutlivesItsParentWithoutAPointerToIt) {
    auto child = Make("child", 1);
    {
        auto parent = Make("parent", 0);
        parent->AddChild(child);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(SpriteTree, BoundsCoverTextureAndChildrenAndAreEmptyWithoutEither) {
    auto bare = TSprite::Create(0);
    const TDrawSpec identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    const TRect empty = bare->GetBounds(identity, -1);
    // The empty rectangle is inside out, left far to the right and bottom far up, so taking the
    // minimum and maximum with a real one yields the real one.
    EXPECT_EQ(empty.left, 10000000);
    EXPECT_EQ(empty.bottom, -10000000);
    EXPECT_FALSE(bare->HitTest(0, 0, identity, -1, -1));

    auto root = Make("root", 0), child = Make("child", 1);  // 10 x 20, centred
    root->AddChild(child);
    child->spec.transform.m[2] = TVec3(30.0f, 0.0f, 1.0f);
    // The root spans 95 to 105 around x = 100 and the child 125 to 135 around 130, so together
    // they span 95 to 135. Both are 20 high, giving 90 to 110.
    const TRect bounds = root->GetBounds(TDrawSpec(TVec2(100.0f, 100.0f), 1.0f, 1.0f, 0), -1);
    EXPECT_EQ(bounds.left, 95);
    EXPECT_EQ(bounds.top, 90);
    EXPECT_EQ(bounds.right, 135);
    EXPECT_EQ(bounds.bottom, 110);
    EXPECT_TRUE(root->HitTest(134, 100, TDrawSpec(TVec2(100.0f, 100.0f), 1.0f, 1.0f, 0), -1, -1));
    // The right edge is exclusive: 134 still hits the child, 135 does not.
    EXPECT_FALSE(root->HitTest(135, 100, TDrawSpec(TVec2(100.0f, 100.0f), 1.0f, 1.0f, 0), -1, -1));
}

TEST_F(SpriteTree, TheLiveCountIsPublished) {
    const std::int32_t before = TSprite::GetLiveCount();
    {
        auto a = TSprite::Create(0), b = TSprite::Create(0);
        // The count is compared with its value at the start, so sprites alive elsewhere don't
        // matter.
        EXPECT_EQ(GetSetting("current_sprite_count"), TString::Format("%d", before + 2));
    }
    EXPECT_EQ(GetSetting("current_sprite_count"), TString::Format("%d", before));
}

}  // namespace
}  // namespace TS50::testing
