/*
 * Covers how a camera starts out and how it is saved to and read back from its protobuf message,
 * where a missing matrix reads as zeros.
 */
#include "core/model/camera.h"

#include <gtest/gtest.h>

#include <string>

#include "proto/camera.pb.h"

namespace TS50::testing {
namespace {

TEST(Camera, IsMadeLoadedWithTheIdentityMatrix) {
    TCameraPtr camera = TCamera::Create("overview");
    EXPECT_EQ(camera->GetName(), "overview");
    EXPECT_EQ(camera->GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(camera->Process());
    EXPECT_STREQ(camera->GetClassName(), "TCameraImpl");
    for (auto id : {TCameraImpl::ClassId(), TCamera::ClassId(), TAsset::ClassId()}) EXPECT_TRUE(camera->IsKindOf(id));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(camera->GetMatrix().m[r][c], r == c ? 1.0f : 0.0f);
}

TEST(Camera, RoundTripsThroughItsMessage) {
    TCameraPtr camera = TCamera::Create("door");
    TMat4 m;
    // Sixteen different values, so a swapped, transposed or lost element shows up.
    m.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    camera->SetMatrix(m);

    TsProtoBuf::Camera written;
    camera->SaveToProtoBuf(&written);
    TsProtoBuf::Camera read;
    // Goes through the serialised bytes, so the copy depends only on what was really written.
    ASSERT_TRUE(read.ParseFromString(written.SerializeAsString()));

    TCameraPtr copy = TCameraImpl::CreateFromProtoBuf(read);
    EXPECT_EQ(copy->GetName(), "door");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(copy->GetMatrix().m[r][c], m.m[r][c]);
}

TEST(Camera, AMessageWithoutMatrixGivesAllZeros) {
    TsProtoBuf::Camera message;
    message.set_name("bare");
    TCameraPtr camera = TCameraImpl::CreateFromProtoBuf(message);
    // Zeros, not the identity that Create() gives: reading a message does not fall back to that
    // default.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(camera->GetMatrix().m[r][c], 0.0f);
}

}  // namespace
}  // namespace TS50::testing
