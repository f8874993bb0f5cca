-- Chapter 2, the signal sequence ("21chain", MinigameChain): four signal lamps high up, four sticks under them, and
-- ten progress lamps in a row along the bottom. The puzzle shows the progress lamps itself (blinking the next one,
-- drawing "progressdone" or "progresserror" at each lamp's place), so all of those are hidden; each signal and stick
-- has its animation, played when it lights or is pulled, and each signal its dark lamp "lamp<n>" under the light. The
-- puzzle shows one of the words "watch", "turn" and "wrong" above the progress lamps by what goes on, and the button
-- "again" during the player's turn, which shows the order once more.
local entries = {
    back { name = "board" },
    image { "watch", kind = "banner", hidden = true, at = { 232, 570 }, size = { 560, 56 }, text = "CHAIN_WATCH" },
    image { "turn", kind = "banner", hidden = true, at = { 232, 570 }, size = { 560, 56 }, text = "CHAIN_TURN" },
    image { "wrong", kind = "banner", hidden = true, at = { 232, 570 }, size = { 560, 56 }, text = "CHAIN_WRONG" },
    image { "again", kind = "button", hidden = true, at = { 812, 578 }, label = "again" },
    image { "progressdone", kind = "plain", at = { 232, 700 }, size = { 40, 40 }, hidden = true, hue = 120 },
    image { "progresserror", kind = "plain", at = { 288, 700 }, size = { 40, 40 }, hidden = true, hue = 0 },
    sounds { "sfxMgButton", "sfxMgChainStart", "sfxMgChainSignal", "sfxMgChainWhait", "sfxMgChainError" },
}
for i = 1, 10 do
    table.insert(entries,
        image { "progress" .. i, kind = "plain", at = { 232 + 56 * (i - 1), 640 }, size = { 40, 40 }, hidden = true })
end
for s = 1, 4 do
    local x = 232 + 152 * (s - 1)
    -- The dark lamp a signal lights, so that the lamps show before they light.
    table.insert(entries, image { "lamp" .. s, kind = "plain", at = { x - 36, 114 }, size = { 72, 72 }, hue = 220 })
    table.insert(entries, image { "stick" .. s, kind = "plain", at = { x + 22, 330 }, size = { 60, 220 } })
    table.insert(entries, anim { "signal" .. s,
        { layer = "light", preset = "blink", ms = 900, shape = "glow", at = { x, 150 }, size = { 104, 104 } } })
    table.insert(entries, anim { "stick" .. s .. "on",
        { layer = "pull", preset = "swing", ms = 500, at = { x + 22, 290 }, size = { 60, 36 } } })
end
folder "levels/21chain" (entries)
