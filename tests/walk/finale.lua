-- The finale from the committed state at the end of chapter 5, first part: the last stage laid ends the story, whose
-- score the game logs, then scene 61's tableau, which takes the picture task away, the radio through the five chapter
-- tunes and round to where it began, the way right to the gallery of scene 62, and its first row of buttons, each
-- replayed puzzle solved through its solver (the bubbles' free play, which never ends, closed after a look). Ends the
-- program there; finaleb.lua goes on.
BeginFrom("finale")

-- Presses a gallery button and plays the puzzle it replays: pressed for 100 ms, the puzzle open once its pictures
-- have loaded and the button up again, then the solver through the mouse (no limit: free play, closed by its close
-- button), the scene as before.
local function Replay(button, name, class, limit)
  ClickOn(button)
  Expect(Visible(button .. "_click") and not Visible(button), button .. " shows pressed")
  Until(function() return Minigame() ~= nil end, 60, "the puzzle of " .. button)
  local opened, openedClass = Minigame()
  Expect(opened == name and openedClass == class, button .. " replays " .. tostring(opened) .. " " ..
         tostring(openedClass))
  Expect(Visible(button) and not Visible(button .. "_click"), button .. " is up again")
  Ticks(5)
  Shot(name)
  if limit then
    Solve(limit)
  else
    -- The big frame's close button.
    Click(924, 44)
    Until(function() return Minigame() == nil end, 10, "free play to close")
  end
  Idle()
end

Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(function() return _Pieces() ~= nil and #_Pieces() > 0 end, 1500, "chapter 5's loose pieces")
LayPiece()
Expect(Value("menuPuzzle") == "5" and Value("menuPuzzlePending") == "0", "chapter 5's stage is laid once")
Expect(Value("CurLevel") == "61", "the player goes on in scene 61: " .. tostring(Value("CurLevel")))
Continue()
-- The story is finished: the game logs its score as the menu closes.
Until(function() return tonumber(State("LastGameHiScore")) ~= nil end, 20, "the finished story's score")
Until(function() return Scene() == "61" end, 500, "scene 61")
Idle()
Shot("arrival")
Probe("radio2")
Expect(not HasTask("pazzle"), "the finale takes the picture task away")
Expect(Flag("FinRadio") == 0, "the radio starts at its first place")
Expect(HintOn("radio2"), "the hint points at the radio")

local tunes = { "chapter2", "chapter3", "chapter4", "chapter5", "chapter1" }
for i, tune in ipairs(tunes) do
  ClickOn("_radio")
  Expect(Flag("FinRadio") == i % 5, "after " .. tune .. " the radio's place is " .. Flag("FinRadio"))
  Ticks(5)
end
Shot("radio")

ClickOn("_62")
Expect(Scene() == "62", "the way right leads to the gallery")
Idle()
Shot("gallery")
Probe("mg11")
Expect(HintOn("mg11"), "the gallery's hint points at its first button")

for _, replay in ipairs({
  { "mg11", "21chain", "MinigameChain", 800 }, { "mg12", "32photo", "MinigamePhotoSqrt2", 1000 },
  { "mg13", "14bubbles", "MinigameBubbles" }, { "mg14", "21zx", "MinigameZX", 2500 },
  { "mg15", "52plitka", "MinigamePlitka", 60 },
}) do
  Replay(replay[1], replay[2], replay[3], replay[4])
end
Expect(Flag("FinRadio") == 0 and not HasTask("pazzle"), "the replays changed no value")
Shot("rowone")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Quit()
