-- A finished chapter from a committed start state: chapter 1 ended with its stage pending. The first menu lays
-- the stage loose, the walk drags its pieces home, the stage is stored and the player continues into the next
-- scene.
Begin { name = "Ada", CurLevel = "12", NextLevel = "13", menuPuzzle = "0", menuPuzzlePending = "1",
        logicScript_PlayerInGame = "1" }
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(function() return _Pieces() ~= nil and #_Pieces() > 0 end, 1500, "the stage's loose pieces")
Expect(not MenuReady(), "the buttons wait for the stage")
Shot("pending")
LayPiece()
Expect(Value("menuPuzzle") == "1" and Value("menuPuzzlePending") == "0", "the stage is stored once")
Expect(Value("CurLevel") == "13", "the next scene is the player's")
Shot("laid")
Continue()
Until(function() return Scene() == "13" end, 500, "the next scene")
Quit()
