-- Chapter 3, the cells and the ship of the vertical monitor ship game ("34zx"), 40 x 40, drawn centred on their cells.
local looks = { water = 210, wall = 40, marine0 = 270, marine1 = 290, marine2 = 310, kit = 70, dock = 350, fin = 130,
    ship = 100, shipcrash = 20 }
local entries = {}
for _, name in ipairs({ "water", "wall", "marine0", "marine1", "marine2", "kit", "dock", "fin", "ship", "shipcrash" }) do
    table.insert(entries, image { name, kind = "plain", size = { 40, 40 }, hue = looks[name] })
end
folder "qen/mgzx2" (entries)
