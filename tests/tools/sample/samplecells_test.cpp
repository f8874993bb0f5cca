/*
 * Follows a picture's cells from manifest text to drawn pixels. One test parses a small manifest,
 * hands the parsed rows to the drawing code and samples the canvas against those same rows. The
 * other feeds the parser faulty manifests and compares the first error it reports. Every parse
 * fills its own fresh folder and error lists, so no case sees another's results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sample/manifest.h"
#include "tools/sample/pictures.h"

namespace {

// A picture given by cells is opaque on its '1' cells and clear on its '0' cells, so that a pixel test of the
// picture answers as its puzzle's mask does.
TEST(SampleCellsTest, APictureOfCellsIsOpaqueExactlyOnItsFilledCells) {
    std::vector<sample::Folder> folders;
    std::vector<std::string> errors;
    ASSERT_TRUE(sample::ReadManifestText(
        "folder \"levels/x\" {\n  image { \"p\", size = { 90, 60 }, cells = { \"101\", \"011\" } },\n}", "m.lua",
        &folders, &errors))
        << (errors.empty() ? "" : errors[0]);
    // These counts must hold before the indexing below, so they are asserted rather than expected.
    ASSERT_EQ(folders.size(), 1u);
    ASSERT_EQ(folders[0].images.size(), 1u);
    const std::vector<std::string> cells = folders[0].images[0].cells;
    EXPECT_EQ(cells, (std::vector<std::string>{"101", "011"}));
    const sample::Picture picture = sample::DrawPicture({"levels/x/p", "p", "plain", "", {90, 60}, -1, ""}, cells);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const bool filled = cells[row][column] == '1';
            // A cell is 30 pixels square (90 / 3 by 60 / 2). Offsets 1, 15 and 28 probe its middle
            // and just inside its edges, so a shifted cell border shows up: column 2, row 1 is
            // read as far as (88, 58).
            for (const int dx : {1, 15, 28})
                for (const int dy : {1, 15, 28})
                    EXPECT_EQ(sample::AlphaOf(picture.canvas.Get(column * 30 + dx, row * 30 + dy)) > 32, filled)
                        << "cell " << column << ", " << row;
        }
    }
    ASSERT_TRUE(picture.key.has_value());
    // Dividing by 30 turns the key's pixel back into its cell, so (75, 10) would be column 2, row
    // 0.
    EXPECT_EQ(cells[picture.key->y / 30][picture.key->x / 30], '1') << "the key point lies on a filled cell";
}

TEST(SampleCellsTest, FaultyCellsAreNamedWithTheirLineAndEntry) {
    const struct {
        const char* manifest;
        // Matched as a prefix of the error, so a case may give only the beginning of a longer
        // message.
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  image { \"a\", size = { 60, 60 }, cells = { \"10\", \"1\" } },\n}",
         "m.lua:2: image \"a\": cells are rows of equal length"},
        {"folder \"levels/x\" {\n  image { \"a\", size = { 60, 60 }, cells = { \"1x\" } },\n}",
         "m.lua:2: image \"a\": cells are rows of equal length"},
        {"folder \"levels/x\" {\n  image { \"a\", size = { 60, 60 }, cells = { \"00\" } },\n}",
         "m.lua:2: image \"a\": cells are rows of equal length of '0' and '1' with at least one '1'"},
        {"folder \"levels/x\" {\n  image { \"a\", size = { 45, 60 }, cells = { \"11\", \"01\" } },\n}",
         "m.lua:2: image \"a\": cells need a size that the grid of 2 x 2 cells divides"},
        {"folder \"levels/x\" {\n  image { \"a\", cells = { \"1\" } },\n}", "m.lua:2: image \"a\": cells need a size"},
        {"folder \"levels/x\" {\n  image { \"a\", size = { 60, 60 }, cells = \"11\" },\n}",
         "m.lua:2: image \"a\": cells is not a list of rows"},
    };
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        EXPECT_FALSE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << c.manifest;
        // Stops here on an empty list, since errors[0] is read next.
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

}  // namespace
