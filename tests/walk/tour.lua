-- What the game is, in a short walk from an empty user folder: scripts/run.sh plays it when there is no display to
-- open a window on, and its screenshots make a contact sheet. The intro is skipped, the first menu makes a new
-- player, the first scene hands out its task and its pieces are picked up, and the code box's puzzle is solved.
Until(function() return Window("skip") end, 100, "the intro")
Ticks(100)
Shot("intro")
Button("skip")
Until(MenuReady, 4500, "the first menu's buttons")
Shot("menu")

Button("gamemode2")
Until(function() return Window("playername") end, 200, "the name dialog")
Button("playername")
for c in ("Ada"):gmatch(".") do Key(c) end
Shot("newplayer")
Button("ok")
Until(function() return Scene() == "11" end, 500, "the first scene")
Idle()
Shot("scene11")

Until(function() return Visible("t_01") end, 300, "the first hint")
for _, piece in ipairs({ "pazzle03", "pazzle01", "pazzle02", "pazzle04", "pazzle05" }) do ClickOn(piece) end
Idle()
Expect(Count("pazzle") == 5, "the scene's five pieces are in the panel: " .. Count("pazzle"))
Shot("pieces")

Probe("code")
ClickOn("_box")
Expect(Minigame() == "11code", "the box opens the code lock: " .. tostring(Minigame()))
Ticks(5)
Shot("puzzle")
Solve(80)
Idle()
Expect(Flag("box11") == 1 and Visible("boxdoor"), "the solved box stands open")
Shot("solved")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Quit()
