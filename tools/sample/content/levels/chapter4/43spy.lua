-- Chapter 4, the peep view behind the door of scene 43 ("43spy"), open once the jigsaw is solved: a harbour seen
-- through the door. Three ship pieces and three shape pieces for the tasks of scene 44 lie on the quay, each taken
-- only once its task is asked for, and three of the chapter's picture pieces. Its pictures lie in the middle of the
-- small frame; banners below the quay say what a thing is while nothing asks for it, and one answers a held thing
-- used anywhere in the view ("_view"), where nothing takes one.
folder "levels/43spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "quay", kind = "plain", at = { 352, 440 }, size = { 320, 40 }, label = "quay" },
    image { "iship1", kind = "item", at = { 360, 300 }, label = "ship" },
    image { "iship2", kind = "item", at = { 420, 300 }, label = "ship" },
    image { "iship3", kind = "item", at = { 480, 300 }, label = "ship" },
    image { "ipento1", kind = "item", at = { 520, 390 }, label = "shape" },
    image { "ipento2", kind = "item", at = { 580, 390 }, label = "shape" },
    image { "ipento3", kind = "item", at = { 640, 390 }, label = "shape" },
    image { "pazzle01", kind = "piece", at = { 552, 244 }, size = { 44, 44 } },
    image { "pazzle02", kind = "piece", at = { 608, 244 }, size = { 44, 44 } },
    image { "pazzle03", kind = "piece", at = { 664, 244 }, size = { 44, 44 } },
    image { "msg_ship", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_ship" },
    image { "msg_shape", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_shape" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_nouse" },
    sector { "_view", over = "view" },
    sounds { "sfxSpyPick" },
}
