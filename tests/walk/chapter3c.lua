-- Chapter 3, third part, in a third process on the player who left through the pause dialog while the closing bonus
-- played (chapter3b.lua): scene 33 is built again with the chapter finished. It shows the plane and two seconds
-- later replays the bonus, whose end hands the chapter on with "41" as the next scene and the stage pending once.
Until(function() return Scene() == "33" end, 500, "scene 33 again")
Expect(Flag("Part3Finish") == 1 and Visible("plane") and Minigame() == nil, "the finished chapter shows the plane")
Shot("reentered")
Until(function() return Minigame() == "bonus031" end, 150, "the bonus to play again")
Ticks(10)
Expect(not Visible("plane"), "the plane has flown off with the bonus")
Click(876, 120)
Until(function() return Minigame() == nil end, 50, "the bonus to end")
Expect(Value("NextLevel") == "41", "the next scene is 41: " .. tostring(Value("NextLevel")))
Expect(Value("menuPuzzle") == "2" and Value("menuPuzzlePending") == "1", "the board's stage is pending once")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
SaveState("chapter4")
Quit()
