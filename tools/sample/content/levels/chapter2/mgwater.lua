-- Chapter 2, the tiles of the pipe flow ("21water"), turned by the puzzle about their centres: t0 the outlet,
-- t<kind + 1>_<variant + 1> the pipes (elbow 4 looks, straight 3, tee 4, cross 5), each also full of water ("f").
local tiles = {
    image { "t0", kind = "plain", size = { 80, 80 }, hue = 30 },
    image { "t0f", kind = "plain", size = { 80, 80 }, hue = 200 },
}
local variants = { 4, 3, 4, 5 }
for kind = 1, 4 do
    for variant = 1, variants[kind] do
        local name = "t" .. kind .. "_" .. variant
        table.insert(tiles, image { name, kind = "plain", size = { 80, 80 }, hue = 30 + 20 * kind })
        table.insert(tiles, image { name .. "f", kind = "plain", size = { 80, 80 }, hue = 200 })
    end
end
folder "qen/mgwater" (tiles)
