-- Chapter 1, the rising bubbles of scene 14 ("14bubbles"). The puzzle draws "sky", the bubbles and "frame" itself,
-- not the set: each bubble is the picture "bubble" moved to the bubble's place, with its content ("e" pictures for
-- decoration, "i" pictures for the item's pieces) at the content's offset from "bubble", here its centre; a click
-- must hit the sector "_sector", the bubble's own shape. The chapter's scene opens it with the item the pieces go to.
-- The pieces share the hue the help page draws its part in (280), and the decorations are squares of other hues.
folder "levels/14bubbles" {
    image { "sky", kind = "plain", at = { 0, 0 }, size = { 1024, 768 }, hue = 200 },
    image { "frame", kind = "frame", at = { 0, 0 }, size = { 1024, 768 } },
    image { "bubble", kind = "badge", at = { 472, 344 }, size = { 80, 80 } },
    sector { "_sector", over = "bubble" },
    image { "e1", kind = "plain", at = { 500, 372 }, size = { 24, 24 }, hue = 150 },
    image { "e2", kind = "plain", at = { 500, 372 }, size = { 24, 24 }, hue = 330 },
    image { "e3", kind = "plain", at = { 500, 372 }, size = { 24, 24 }, hue = 150 },
    image { "e4", kind = "plain", at = { 500, 372 }, size = { 24, 24 }, hue = 330 },
    image { "i1", kind = "item", at = { 496, 368 }, size = { 32, 32 }, label = "part", hue = 280 },
    image { "i2", kind = "item", at = { 496, 368 }, size = { 32, 32 }, label = "part", hue = 280 },
    image { "i3", kind = "item", at = { 496, 368 }, size = { 32, 32 }, label = "part", hue = 280 },
    sounds { "sfxMgBubbles" },
}
