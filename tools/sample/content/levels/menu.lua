-- The main menu's and the intro's picture set: the opening animations the sequence files chain, the still picture
-- of later menus, and the fall paths "down1"/"down2" of the first-start board (hand-written beside the sequence
-- files under assets/levels/menu). The fades of the transition window live in "levels/addimages".
folder "levels/menu" {
    back { hue = 30 },
    anim { "intro1", { layer = "gear", preset = "spin", shape = "gear", ms = 4000, at = { 420, 300 } } },
    anim { "intro2", { layer = "bird", preset = "path", shape = "bird", ms = 6000, at = { 200, 200 } } },
    anim { "intro_final", { layer = "lamp", preset = "bob", shape = "glow", ms = 3000, at = { 820, 120 } } },
    anim { "intro_final2", { layer = "lamp", preset = "bob", shape = "glow", ms = 3000, at = { 820, 120 } } },
}

folder "levels/addimages" {
    image { "shade", kind = "shade", hidden = true, at = { 0, 0 } },
}
