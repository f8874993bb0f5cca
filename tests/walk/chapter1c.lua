-- Chapter 1, third part, in a third process on the player who left through the pause dialog while the closing bonus
-- played (chapter1b.lua): scene 11 is built again with the chapter finished. It shows the running engine and the
-- train button, replays the bonus at once, and the bonus's end hands the chapter on with "23" as the next scene and
-- the board's stage pending, counted once.
Until(function() return Scene() == "11" end, 500, "scene 11 again")
Expect(Flag("Part1Finish") == 1 and Minigame() == "bonus01", "the finished chapter replays its bonus at once")
Expect(Flag("bolt11") == -1 and Visible("trainbuton") and Visible("traindoor"), "the engine runs and the train stands open")
Ticks(20)
Shot("reentered")
Click(876, 120)
Until(function() return Minigame() == nil end, 50, "the bonus to end")
Expect(Value("NextLevel") == "23", "the next scene is 23: " .. tostring(Value("NextLevel")))
Expect(Value("menuPuzzle") == "0" and Value("menuPuzzlePending") == "1", "the board's stage is pending once")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
SaveState("chapter2")
Quit()
