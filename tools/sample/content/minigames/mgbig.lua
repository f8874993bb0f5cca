-- The big puzzle frame: a border round the whole screen (the scene is not drawn behind it) and its close and done
-- buttons, left of the hint meter and its button in the top right corner.
folder "levels/mgbig" {
    image { "frame", kind = "frame", at = { 0, 0 }, size = { 1024, 768 } },
    image { "bclose", kind = "button", label = "close", hue = 0, at = { 900, 20 }, size = { 48, 48 } },
    image { "bdone", kind = "button", hidden = true, label = "done", hue = 125, at = { 900, 20 }, size = { 48, 48 } },
}
