-- The small puzzle frame: a border round the middle of the screen with the scene showing round it, and its close
-- button, which turns into the done button once a puzzle is solved. "back", the ground inside the border reaching
-- under it, is drawn beneath the puzzle (the frame lies over it), so that the scene does not show through; "veil",
-- under the ground, dims the scene round the frame, whose ways out take no click while the puzzle is open.
folder "levels/mgmini" {
    image { "veil", kind = "veil", hidden = true, at = { 0, 0 }, size = { 1024, 768 } },
    image { "back", kind = "panel", hidden = true, at = { 120, 92 }, size = { 784, 544 } },
    image { "frame", kind = "frame", at = { 112, 84 }, size = { 800, 560 } },
    image { "bclose", kind = "button", label = "close", hue = 0, at = { 852, 96 }, size = { 48, 48 } },
    image { "bdone", kind = "button", hidden = true, label = "done", hue = 125, at = { 852, 96 }, size = { 48, 48 } },
}
