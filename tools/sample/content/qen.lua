-- The shared pictures of the game window, the sky, the ropes, the inventory panel and the hint meter.
folder "qen" {
    image { "main_ui", kind = "ui_frame" },  -- 1024 x 768, open in the middle
    image { "sky", kind = "sky" },           -- 1024 wide, wraps round
    image { "gear", kind = "cursor" },       -- the hint cursor over a sector
    image { "gear_item", kind = "cursor_item" },  -- ... over a sector that takes an item
    image { "box", kind = "box" },           -- one rope segment, drawn tinted
    image { "circle", kind = "badge" },      -- behind an item's missing count
    image { "tip", kind = "meter" },         -- the full hint meter
    image { "tipglass", kind = "meterglass" },
}
