-- The swarm sample's pictures: the bird of "anim/cardinal" (its frames in assets/anim/cardinal.xml) and the thumb
-- that stands in for the pointer. The star of its effects is in fx.lua.
folder "anim" {
    image { "cardinal", kind = "badge", size = { 40, 40 } },
}
folder "cursor" {
    image { "thumb", kind = "cursor" },
}
