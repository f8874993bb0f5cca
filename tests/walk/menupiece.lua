-- A finished chapter from a start state: chapter 1 ends in scene 11 with its bonus sequence, which the player
-- watches to its timed end. The bonus leads to the menu, which lays the chapter's stage loose; the walk drags its
-- pieces home, the stage is stored and the player continues into the next chapter's scene.
Begin { name = "Ada", CurLevel = "11", logicScript_PlayerInGame = "1", logicScript_Part1Finish = "1" }
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Continue()
Until(function() return Scene() == "11" end, 500, "scene 11")
local name, class = Minigame()
Expect(name == "bonus01" and class == "MinigameBonus", "the finished chapter plays its bonus: " .. tostring(name))
Ticks(50)
Shot("bonus")
-- The bonus runs 20 s (1000 frames) and closes itself: the scene hears of it and ends the chapter for the menu.
Until(function() return Minigame() == nil end, 1000, "the bonus's timed end")
Expect(Value("NextLevel") == "23" and Value("menuPuzzle") == "0", "the bonus ends the chapter with 23 next")
Until(function() return _Pieces() ~= nil and #_Pieces() > 0 end, 300, "the stage's loose pieces")
Expect(Scene() == "" and not MenuReady(), "the menu's buttons wait for the stage")
Ticks(20)
Shot("pending")
LayPiece()
Expect(Value("menuPuzzle") == "1" and Value("menuPuzzlePending") == "0", "the stage is stored once")
Expect(Value("CurLevel") == "23", "the next scene is the player's")
Shot("laid")
Continue()
Until(function() return Scene() == "23" end, 500, "the next chapter's scene")
Quit()
