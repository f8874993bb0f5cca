-- Chapter 2, the cells and the ship of the monitor ship game ("21zx"), 40 x 40, drawn centred on their cells.
local looks = { water = 200, wall = 30, marine0 = 280, marine1 = 300, marine2 = 320, kit = 60, dock = 0, fin = 120,
    ship = 90, shipcrash = 10 }
local entries = {}
for _, name in ipairs({ "water", "wall", "marine0", "marine1", "marine2", "kit", "dock", "fin", "ship", "shipcrash" }) do
    table.insert(entries, image { name, kind = "plain", size = { 40, 40 }, hue = looks[name] })
end
folder "qen/mgzx" (entries)
