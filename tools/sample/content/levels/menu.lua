-- The main menu's and the intro's picture set: the finished board, the opening animations the sequence files chain,
-- the still picture of later menus, and the fall paths "down1"/"down2" of the first-start board (hand-written beside
-- the sequence files under assets/levels/menu). The fades of the transition window live in "levels/addimages".
folder "levels/menu" {
    -- The finished board ("qen/pfinal" again): the board's plate lies over it, and every laid piece's slot shows it.
    image { "board", kind = "board_final", at = { 0, 0 } },
    -- The opening plays over the finished board until the board shows, as long as the menu holds its buttons back:
    -- the machine behind it starts up, gears turning, lamps along the pipes, birds circling, all looping.
    anim { "intro1",
        { layer = "gear", preset = "spin", shape = "gear", ms = 4000, size = { 112, 112 }, at = { 420, 300 } },
        { layer = "gear2", preset = "spin", shape = "gear", ms = 2400, size = { 72, 72 }, at = { 506, 366 } },
        { layer = "gear3", preset = "spin", shape = "gear", ms = 1600, size = { 48, 48 }, at = { 352, 382 } } },
    anim { "intro2",
        { layer = "bird", preset = { "path", "blink" }, shape = "bird", ms = 6000, at = { 480, 300 },
          path = { { -320, -60 }, { 0, -180 }, { 320, -60 }, { 0, 120 } } },
        { layer = "bird2", preset = { "path", "blink" }, shape = "bird", ms = 4400, at = { 300, 520 },
          path = { { -160, 0 }, { 0, -80 }, { 160, 0 }, { 0, 80 } } } },
    anim { "intro3",
        { layer = "lamp1", preset = "fade", shape = "glow", blend = 1, ms = 2000, at = { 200, 164 } },
        { layer = "lamp2", preset = "fade", shape = "glow", blend = 1, ms = 2600, at = { 480, 444 } },
        { layer = "lamp3", preset = "fade", shape = "glow", blend = 1, ms = 3200, at = { 704, 612 } } },
    anim { "intro4",
        { layer = "gear", preset = "spin", shape = "gear", ms = 3000, size = { 96, 96 }, at = { 620, 420 } },
        { layer = "gear2", preset = "spin", shape = "gear", ms = 2000, size = { 64, 64 }, at = { 700, 480 } },
        { layer = "bird", preset = { "path", "blink" }, shape = "bird", ms = 5000, at = { 400, 240 },
          path = { { -240, 0 }, { 0, -100 }, { 240, 0 }, { 0, 100 } } } },
    anim { "intro_final",
        { layer = "lamp", preset = { "bob", "fade" }, shape = "glow", ms = 3000, at = { 820, 120 } },
        { layer = "gear", preset = "spin", shape = "gear", ms = 5000, size = { 96, 96 }, at = { 664, 196 } } },
    anim { "intro_final2", { layer = "lamp", preset = "bob", shape = "glow", ms = 3000, at = { 820, 120 } } },
}

folder "levels/addimages" {
    image { "shade", kind = "shade", hidden = true, at = { 0, 0 } },
}
