-- Chapter 4, the balance of scene 41 ("41wt", MinigameWt). The pans' surface is y 570: "bgl" spans the left pan's
-- drop range (x 50..430), "bgr" the right one's (630..950), each sinking as it is loaded. The ten weights "c01" to
-- "c10" (masses 4, 15, 11, 2, 20, 5, 6, 7, 13, 27 in name order) lie on the ground apart, their centres below
-- y 575 so that none counts as on a pan at home; each is at least 64 pixels tall, so one riding its sunken pan
-- (up to 32 pixels down) still stands above 575. The balance draws the weights and the turned pointer "arr"
-- itself, so the set keeps them hidden.
folder "levels/41wt" {
    image { "desk", kind = "plain", at = { 0, 0 }, size = { 1024, 768 }, hue = 35 },
    image { "post", kind = "plain", at = { 496, 250 }, size = { 32, 340 } },
    image { "bgl", kind = "plain", at = { 70, 570 }, size = { 340, 20 } },
    image { "bgr", kind = "plain", at = { 640, 570 }, size = { 300, 20 } },
    image { "arr", kind = "banner", at = { 500, 150 }, size = { 24, 180 }, hidden = true },
    image { "c01", kind = "plain", at = { 60, 630 }, size = { 52, 68 }, hidden = true, label = "4" },
    image { "c02", kind = "plain", at = { 150, 630 }, size = { 63, 79 }, hidden = true, label = "15" },
    image { "c03", kind = "plain", at = { 240, 630 }, size = { 59, 75 }, hidden = true, label = "11" },
    image { "c04", kind = "plain", at = { 330, 630 }, size = { 50, 66 }, hidden = true, label = "2" },
    image { "c05", kind = "plain", at = { 420, 630 }, size = { 68, 84 }, hidden = true, label = "20" },
    image { "c06", kind = "plain", at = { 510, 630 }, size = { 53, 69 }, hidden = true, label = "5" },
    image { "c07", kind = "plain", at = { 600, 630 }, size = { 54, 70 }, hidden = true, label = "6" },
    image { "c08", kind = "plain", at = { 690, 630 }, size = { 55, 71 }, hidden = true, label = "7" },
    image { "c09", kind = "plain", at = { 780, 630 }, size = { 61, 77 }, hidden = true, label = "13" },
    image { "c10", kind = "plain", at = { 870, 630 }, size = { 75, 91 }, hidden = true, label = "27" },
    sounds { "sfxMgButton", "sfxMgWtDone", "sfxMgWtGround" },
}
