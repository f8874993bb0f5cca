-- The hint flyers: two wing beats of the flyer and the red marker, drawn round the point each one is at.
folder "levels/tips" {
    anim { "fly", { layer = "body", preset = { "blink", "bob" }, shape = "fly", ms = 240, amplitude = 3, at = { 0, 0 } } },
    anim { "fly2", { layer = "body", preset = { "blink", "bob" }, shape = "fly", ms = 200, amplitude = 4, at = { 0, 0 } } },
    anim { "flyred", { layer = "body", preset = "blink", shape = "marker", ms = 160, at = { 0, 0 } } },
}
