-- Chapter 4, third part, in a third process on the player who left through the pause dialog while the closing bonus
-- played (chapter4b.lua): scene 43 is built again with the chapter finished. The ships stay gone and the bonus
-- replays at once; its end hands the chapter on with "51" as the next scene and the stage pending once.
Until(function() return Scene() == "43" end, 500, "scene 43 again")
Expect(Flag("Part4Finish") == 1 and Minigame() == "bonus041", "the finished chapter replays its bonus at once")
Expect(Flag("key43") == 1 and not Visible("ship_a"), "the ships stay gone")
Ticks(20)
Shot("reentered")
Click(876, 120)
Until(function() return Minigame() == nil end, 50, "the bonus to end")
Expect(Value("NextLevel") == "51", "the next scene is 51: " .. tostring(Value("NextLevel")))
Expect(Value("menuPuzzle") == "3" and Value("menuPuzzlePending") == "1", "the board's stage is pending once")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
SaveState("chapter5")
Quit()
