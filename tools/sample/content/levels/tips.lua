-- The hint flyers: two wing beats of the flyer and the red marker, drawn round the point each one is at. A flyer is
-- caught within 10 pixels of its point, so it is drawn about that large and does not bob off it: a smaller one was
-- hard to see and a bobbing one was missed where it was seen.
folder "levels/tips" {
    anim { "fly", { layer = "body", preset = "blink", shape = "fly", ms = 240, at = { 0, 0 }, size = { 24, 18 } } },
    anim { "fly2", { layer = "body", preset = "blink", shape = "fly", ms = 200, at = { 0, 0 }, size = { 24, 18 } } },
    anim { "flyred", { layer = "body", preset = "blink", shape = "marker", ms = 160, at = { 0, 0 } } },
}
