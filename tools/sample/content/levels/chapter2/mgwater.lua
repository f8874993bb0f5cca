-- Chapter 2, the tiles of the pipe flow ("21water"), turned by the puzzle about their centres: t0 the outlet (a tank),
-- t<kind + 1>_<variant + 1> the pipes (elbow 4 looks, straight 3, tee 4, cross 5), each also full of water ("f").
-- Each is drawn with its openings as they stand unturned (outlet bottom, elbow right and bottom, straight top and
-- bottom, tee right, top and bottom), so the board shows where the water goes.
local tiles = {
    image { "t0", kind = "pipe_outlet", size = { 80, 80 }, hue = 30 },
    image { "t0f", kind = "pipe_outlet", size = { 80, 80 }, hue = 200 },
}
local shapes = { "pipe_elbow", "pipe_straight", "pipe_tee", "pipe_cross" }
local variants = { 4, 3, 4, 5 }
for kind = 1, 4 do
    for variant = 1, variants[kind] do
        local name = "t" .. kind .. "_" .. variant
        table.insert(tiles, image { name, kind = shapes[kind], size = { 80, 80 }, hue = 20 + 10 * variant })
        table.insert(tiles, image { name .. "f", kind = shapes[kind], size = { 80, 80 }, hue = 200 + 5 * variant })
    end
end
folder "qen/mgwater" (tiles)
