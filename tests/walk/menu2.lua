-- The second process on menu.lua's user folder: the first menu of a start with a player, and continue into the
-- player's scene.
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(MenuReady, 1500, "the menu's buttons")
Expect(Value("name") == "Ada", "the player is still current")
Expect(Window("continue") and not Window("gamemode2"), "the player in a game can continue")
Continue()
Until(function() return Scene() == "11" end, 500, "the player's scene")
Idle()
Shot("continued")
Quit()
