#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/game/sampleindex.h"
#include "tests/support/testpaths.h"

namespace sample_test {

// The generated sample's index alone, for tests of the geometry its puzzles fix: pictures and sectors by name, and
// the rectangle sums the game itself makes.
class SampleGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(index_.Read(std::string(BRASSMOOR_SAMPLE_DIR) + "/sample.index", &error)) << error;
        for (const PictureRecord& p : index_.pictures) pictures_[p.name] = p;
        for (const SectorRecord& s : index_.sectors) sectors_[s.name] = s;
    }
    const PictureRecord& P(const std::string& name) {
        EXPECT_EQ(pictures_.count(name), 1u) << name;
        return pictures_[name];
    }
    // Centre as the game computes it: top-left plus half the size.
    static double Cx(const PictureRecord& p) { return p.x + p.w / 2.0; }
    static double Cy(const PictureRecord& p) { return p.y + p.h / 2.0; }
    static bool Inside(double x, double y, const PictureRecord& p) {
        return p.x <= x && x < p.x + p.w && p.y <= y && y < p.y + p.h;
    }
    static bool Overlap(const PictureRecord& a, const PictureRecord& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    SampleIndex index_;
    std::map<std::string, PictureRecord> pictures_;
    std::map<std::string, SectorRecord> sectors_;
};

}  // namespace sample_test
