-- The small puzzle frame: a border round the middle of the screen with the scene showing round it, and its close
-- button, which turns into the done button once a puzzle is solved.
folder "levels/mgmini" {
    image { "frame", kind = "frame", at = { 112, 84 }, size = { 800, 560 } },
    image { "bclose", kind = "button", label = "close", hue = 0, at = { 852, 96 }, size = { 48, 48 } },
    image { "bdone", kind = "button", hidden = true, label = "done", hue = 125, at = { 852, 96 }, size = { 48, 48 } },
}
