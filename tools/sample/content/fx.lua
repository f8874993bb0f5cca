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
    -- Scene 11's effects, added by its script only: the chimney, the steam, the box lights, the running engine
    -- and the flowers.
    fx { "smoke", template = "smoke" },
    fx { "steam11", template = "smoke" },
    fx { "11steam", template = "smoke" },
    fx { "11boxred", template = "glow" },
    fx { "11boxgreen", template = "glow" },
    fx { "11e01", template = "spark" },
    fx { "11e02", template = "spark" },
    fx { "11e03", template = "spark" },
    fx { "11e04", template = "spark" },
    fx { "11e05", template = "spark" },
    fx { "11e06", template = "spark" },
    fx { "11e07", template = "spark" },
    fx { "11engine03", template = "glow" },
    fx { "11engine04", template = "smoke" },
    fx { "flower", template = "flower" },
    -- Scene 52's fountain and scene 54's chimney, added by their scripts only.
    fx { "water521", template = "spark" },
    fx { "water522", template = "smoke" },
    fx { "water523", template = "spark" },
    fx { "water524", template = "smoke" },
    fx { "water525", template = "spark" },
    fx { "water526", template = "smoke" },
    fx { "smoke2", template = "smoke" },
    -- Scene 61's smoke, bound by its script to the old man's layer "fx".
    fx { "smokefx24", template = "smoke" },
    -- Scene 41's chimney, added by its script when the chapter's opening ends.
    fx { "smoke41", template = "smoke" },
}
