-- The chess-piece sample's two models, a pawn as a ".p3d" and a tower as a ".dae", with the toon effect's plain
-- white texture and its shading bands.
folder "models/chess" {
    model { "pawn", shape = "pawn", format = "p3d" },
    model { "tower", shape = "tower", format = "dae" },
}
folder "mesh" {
    image { "white", kind = "white", size = { 8, 8 } },
    image { "lum", kind = "toonramp", size = { 64, 64 } },
}
