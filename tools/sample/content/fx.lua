-- The effect scripts the game window and the hint system make by name.
folder "fx" {
    fx { "spark", template = "spark" },
    fx { "menuspark", template = "spark" },
    fx { "click", template = "click" },
    fx { "helpfx", template = "helpfx" },
    fx { "helpfull", template = "helpfull" },
    fx { "tipfx", template = "tipfx" },
    -- The swarm sample's pointer effects and the star they share.
    fx { "spinstars", template = "spark" },
    fx { "spinshine", template = "glow" },
    image { "star", kind = "badge", size = { 16, 16 } },
    -- The pipe flow's leaks.
    fx { "drop", template = "spark" },
}
