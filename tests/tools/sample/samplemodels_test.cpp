#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/model/containerfile.h"
#include "core/model/daefile.h"
#include "core/model/mesh.h"
#include "core/model/modelinstance.h"
#include "core/model/p3dfile.h"
#include "core/model/skeletalanimation.h"
#include "core/render/effect.h"
#include "core/render/texture.h"
#include "tests/support/game/sampletest.h"

namespace sample_test {
namespace {

using TS50::TString;

// The sample with the Collada files' factory, as the platform registers it.
class SampleModelsTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        TS50::TP3dFile::RegisterFactories(*assets_);
        TS50::TDaeFile::RegisterFactories(*assets_);
    }
};

// The model a generated file holds: named after its shape in a ".p3d", after its visual scene in a ".dae".
std::string ModelReference(const Named& model) {
    std::string name = model.second;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    const bool collada = model.first.size() > 4 && model.first.compare(model.first.size() - 4, 4, ".dae") == 0;
    return model.first + "<" + name + (collada ? "Scene" : "") + ">";
}

// Both generated models, the pawn (".p3d") and the tower (".dae"), load through the engine's readers into
// instances whose parts are lathed meshes with unit normals pointing away from the axis (or straight up and down
// on the flat caps), and whose textured parts find their textures. The toon effect's two textures load too.
TEST_F(SampleModelsTest, TheGeneratedModelsLoadThroughTheEngineReaders) {
    ASSERT_EQ(index_.models.size(), 2u);
    struct Expect {
        const char* file;
        std::size_t parts, textured;
    };
    for (const Expect& e : {Expect{"models/chess/pawn.p3d", 3, 2}, Expect{"models/chess/tower.dae", 1, 1}}) {
        SCOPED_TRACE(e.file);
        const auto record =
            std::find_if(index_.models.begin(), index_.models.end(), [&](const Named& m) { return m.first == e.file; });
        ASSERT_NE(record, index_.models.end());
        const std::shared_ptr<TS50::TContainerFile> file = TS50::TContainerFile::Load(e.file, true);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetLoadState(), TS50::kAssetLoaded) << LogText();
        const auto instance = TS50::TModelInstance::Create(ModelReference(*record).c_str(), true);
        ASSERT_TRUE(instance);
        ASSERT_EQ(instance->GetMeshDataList().Size(), e.parts) << ModelReference(*record);
        std::size_t textured = 0;
        TS50::TModel::TMeshDataList& parts = instance->GetMeshDataList();
        for (auto it = parts.Begin(); it != parts.End(); ++it) {
            const TS50::TModel::TModelMeshData& part = *it;
            ASSERT_TRUE(part.mesh);
            ASSERT_TRUE(part.effect);
            const TS50::TVertex3d* vertices = part.mesh->GetNormalVertices();
            const int count = part.mesh->GetNormalVertexCount();
            ASSERT_GT(count, 0);
            ASSERT_GT(part.mesh->GetIndexCount(), 0);
            for (int i = 0; i < count; ++i) {
                const TS50::TVertex3d& v = vertices[i];
                const float length =
                    std::sqrt(v.normal.x * v.normal.x + v.normal.y * v.normal.y + v.normal.z * v.normal.z);
                ASSERT_NEAR(length, 1.0f, 1e-3f) << i;
                const float outward = v.normal.x * v.position.x + v.normal.z * v.position.z;
                ASSERT_TRUE(outward > -1e-4f || std::fabs(v.normal.y) > 0.99f) << "vertex " << i << " faces in";
            }
            if (const auto texture = part.effect->GetTexture()) {
                ++textured;
                EXPECT_EQ(texture->GetWidth(), 16u) << texture->GetName().CStr();
            }
        }
        EXPECT_EQ(textured, e.textured);
    }
    for (const char* name : {"mesh/white", "mesh/lum"}) {
        const std::shared_ptr<TS50::TTexture> texture = TS50::TTexture::Get(name);
        ASSERT_TRUE(texture) << name;
        EXPECT_GT(texture->GetWidth(), 0u) << name;
    }
    EXPECT_TRUE(ErrorLines().empty()) << Lines(ErrorLines());
}

// Each file holds a walk for the two bones its parts are skinned over, the ".p3d" as "walk", the Collada file as
// its "animation": the lower bone only rises, the upper one turns, and both end as they start, in the bind pose, so
// that the walk loops without a jump.
TEST_F(SampleModelsTest, EachModelFileHoldsAWalkThatLoopsFromTheBindPose) {
    struct Expect {
        const char* walk;
        const char* lower;
        const char* upper;
        float pivot;
    };
    for (const Expect& e : {Expect{"models/chess/pawn.p3d<walk>", "body", "head", 0.3f},
                            Expect{"models/chess/tower.dae<animation>", "tower_base", "tower_top", 0.6f}}) {
        SCOPED_TRACE(e.walk);
        const std::string reference = e.walk;
        ASSERT_TRUE(TS50::TContainerFile::Load(reference.substr(0, reference.find('<')).c_str(), true));
        const TS50::T3dAnimationPtr walk = TS50::AsT3dAnimation(TS50::TAnimation::GetFromReference(e.walk, true));
        ASSERT_TRUE(walk) << LogText();
        const float duration = walk->GetDuration();
        ASSERT_GT(duration, 0.5f);
        for (const char* bone : {e.lower, e.upper}) {
            SCOPED_TRACE(bone);
            TS50::TVec4 r0, r1, rq;
            TS50::TVec3 t0, t1, tq, s0, s1, sq;
            ASSERT_TRUE(walk->Sample(bone, 0.0f, r0, t0, s0));
            ASSERT_TRUE(walk->Sample(bone, duration, r1, t1, s1));
            ASSERT_TRUE(walk->Sample(bone, duration / 4.0f, rq, tq, sq));
            const bool upper = bone == e.upper;
            EXPECT_NEAR(std::fabs(r0.w), 1.0f, 1e-4f) << "the bind pose: no turn";
            EXPECT_NEAR(t0.y, upper ? e.pivot : 0.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(r0.x * r1.x + r0.y * r1.y + r0.z * r1.z + r0.w * r1.w), 1.0f, 1e-4f) << "the end";
            EXPECT_NEAR(t1.y, t0.y, 1e-4f);
            EXPECT_NEAR(sq.x, 1.0f, 1e-4f);
            if (upper) {
                EXPECT_LT(std::fabs(rq.w), 0.999f) << "the upper bone turns";
            } else {
                EXPECT_NEAR(std::fabs(rq.w), 1.0f, 1e-4f);
                EXPECT_GT(tq.y, 0.0f) << "the lower bone rises";
            }
        }
    }
    EXPECT_TRUE(ErrorLines().empty()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
