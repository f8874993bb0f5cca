-- The menu family from an empty user folder: the intro with its falling board, the first menu, a new player, the
-- first scene. menu2.lua continues the player in a second process.
Until(function() return Window("intro") end, 100, "the intro")
Ticks(200)
Shot("intro")
-- The board's pieces start to fall from 59 seconds of the intro on.
Ticks(2780)
Shot("falling")
Until(MenuReady, 4500, "the first menu's buttons")
Expect(Window("gamemode2") and not Window("continue"), "a first start offers a new game")
Shot("menu")
NewPlayer("Ada")
Until(function() return Scene() == "11" end, 500, "the first scene")
Expect(Value("name") == "Ada", "the new player is current")
Expect(Flag("PlayerInGame") == 1, "the player is in a game")
Idle()
Shot("scene11")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Quit()
