-- The shared pictures of the game window, the sky, the ropes, the inventory panel, the hint meter and the menu board.
folder "qen" {
    image { "main_ui", kind = "ui_frame" },  -- 1024 x 768, open in the middle
    image { "sky", kind = "sky" },           -- 1024 wide, wraps round
    image { "gear", kind = "cursor" },       -- the hint cursor over a sector
    image { "gear_item", kind = "cursor_item" },  -- ... over a sector that takes an item
    image { "box", kind = "box" },           -- one rope segment, drawn tinted
    image { "circle", kind = "badge" },      -- behind an item's missing count
    image { "tip", kind = "meter" },         -- the full hint meter
    image { "tipglass", kind = "meterglass" },
    -- The first card, shown once when the first flyer is brought in, and the answer to a click on a meter not full.
    image { "tipcard", kind = "banner", size = { 300, 110 }, text = "TIP_CARD" },
    image { "tipnotfull", kind = "banner", size = { 280, 52 }, text = "TIP_NOTFULL" },
    -- The main menu's pipe-puzzle board: the finished picture (every cell a colour of its own), the empty plate (each
    -- slot shows its cell's colour faintly, and a later chapter's slot that chapter's number), and the masks that
    -- shape a loose piece (the piece's size), cut its slot into the plate and rim it (5 pixels larger all round).
    image { "pfinal", kind = "board_final" },
    image { "pstart", kind = "board_start" },
    image { "p_hor", kind = "piece_mask", size = { 88, 56 } },
    image { "p_vert", kind = "piece_mask", size = { 56, 88 } },
    image { "ps_hor", kind = "cut_mask", size = { 98, 66 } },
    image { "ps_vert", kind = "cut_mask", size = { 66, 98 } },
    image { "pa_hor", kind = "top_mask", size = { 98, 66 } },
    image { "pa_vert", kind = "top_mask", size = { 66, 98 } },
}
