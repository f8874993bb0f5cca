-- Chapter 5, second part, in a second process on chapter5.lua's player (the game window alone): the water opens
-- the valves in scene 51, which stop the fountain of scene 52 and drain its peep view, where the key to the upper
-- door lies. Scene 53's lever lock, the clock task of scene 54 and its pieces from all four scenes and both peep
-- views, the clock made whole, and the last piece in scene 53, which ends the chapter with "61" as the next scene.
Until(function() return Scene() == "52" end, 500, "scene 52, where the player left off")
Idle()
Shot("continued")
Expect(Count("water51") == 5 and HasTask("tkey52"), "the water and the key task outlived the quit")
Expect(Visible("water_a") and not Visible("water_d"), "the fountain runs")

if Flag("door52_51") == 0 then ClickOn("_51") end
ClickOn("_51")
Idle()
Expect(Scene() == "51", "in scene 51")
-- The plan on the wall marks the sockets the valves' handles go on.
Probe("plan")
UseItem("water51", "_water")
local name, class = Minigame()
Expect(name == "51kran" and class == "MinigameKran", "the water opens the valves: " .. tostring(name))
Ticks(5)
Shot("valves")
-- A drop that misses: the first handle let go in the middle of the board, near no socket, goes back to the tray
-- without a sound.
local mounts = Heard("sfxMgKran")
local handleX, handleY = PuzzleWhere("s1")
Drag(handleX, handleY, 420, 330, 8)
Expect(PuzzleVisible("s1") and Heard("sfxMgKran") == mounts and not PuzzleDone(), "the handle is back in the tray")
Expect(Solve(100) == 5, "no socket was taken")
Idle()
Expect(Flag("52Water") == 1 and not HasTask("twater51"), "the valves are shut")

if Flag("door51_52") == 0 then ClickOn("_52") end
ClickOn("_52")
Idle()
Expect(Scene() == "52" and Visible("water_d") and not Visible("water_a"), "the fountain has stopped")
Shot("drained")
ClickOn("_spy")
Ticks(5)
Shot("spykey")
Solve(40)
Idle()
Expect(Count("key52") == 1 and Count("pazzle") == 12, "the drained cistern gave the key and two pieces: " ..
       Count("pazzle"))
UseItem("key52", "_53")
Expect(Visible("door53") and not HasTask("tkey52"), "the key opened the upper door")
ClickOn("_53")
Expect(Scene() == "53", "the upper door leads to scene 53")
Idle()
Shot("scene53")
for _, piece in ipairs({ "pazzle02", "pazzle03", "pazzle04", "pazzle05" }) do ClickOn(piece) end
ClickOn("pazzle01")
Idle()
Expect(Count("pazzle") == 16 and Visible("pazzle01"), "the last piece waits for the clock: " .. Count("pazzle"))
-- The plate on the wall shows the lever lock's code: the four levers as they stand for it.
Probe("code")
ClickOn("_case01")
name, class = Minigame()
Expect(name == "53code" and class == "MinigameCode3", "the case opens the lever lock: " .. tostring(name))
Ticks(5)
Shot("lock")
-- A pull with the wrong levers: the stick pulled with every lever at its start tests the code, sounds the refusal
-- and the case stays shut; the levers are where they were, so the solver sets them as from the start.
local tests53 = Heard("sfxMgCode3Test")
ClickIn("stick")
Ticks(5)
Expect(Heard("sfxMgCode3Test") == tests53 + 1 and not PuzzleDone(), "the wrong code is refused")
Expect(Solve(80) == 6, "the pull moved no lever")
Idle()
Expect(Visible("case01") and Visible("arrow01"), "the lock opened the case on an arrow")

ClickOn("_54")
Expect(Scene() == "54", "the way up leads to scene 54")
Idle()
Shot("scene54")
ClickOn("_clock")
Expect(HasTask("tclock54") and Flag("clock54") == 0, "the clock asks for its pieces and arrows")
ClickOn("_case01")
ClickOn("clock01")
for _, piece in ipairs({ "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05" }) do ClickOn(piece) end
Idle()
ClickOn("_ded")
Expect(not Visible("clock01") and Count("clock54") == 1, "the case's clock piece is in the panel")
Ticks(20)
Shot("cloud")
ClickOn("_spy")
Ticks(5)
Solve(40)
Idle()
Expect(Count("clock54") == 2 and Count("pazzle") == 24, "the shelf gave a clock piece and three pieces: " ..
       Count("pazzle"))

ClickOn("_53")
Idle()
Expect(HintOn("clock01"), "the hint points at the clock piece")
for _, picture in ipairs({ "clock01", "clock02", "arrow01" }) do ClickOn(picture) end
Idle()
Expect(Count("clock54") == 4 and Count("arrow54") == 1, "scene 53's clock pieces and arrow are in the panel")
ClickOn("_52")
Idle()
for _, clock in ipairs({ "clock01", "clock02", "clock03" }) do ClickOn(clock) end
ClickOn("_spy")
Ticks(5)
Solve(40)
Idle()
Expect(Count("clock54") == 7 and Count("arrow54") == 2, "scene 52 and its peep view gave theirs")
if Flag("door52_51") == 0 then ClickOn("_51") end
ClickOn("_51")
Idle()
for _, clock in ipairs({ "clock01", "clock02", "clock03" }) do ClickOn(clock) end
Idle()
Expect(Count("clock54") == 10, "the clock pieces are all in the panel: " .. Count("clock54"))

if Flag("door51_52") == 0 then ClickOn("_52") end
ClickOn("_52")
Idle()
ClickOn("_53")
Idle()
ClickOn("_54")
Idle()
UseItem("arrow54", "_clock")
Expect(Flag("clock54") == 2, "the arrows are on the clock")
UseItem("clock54", "_clock")
Expect(Flag("clock54") == 3 and not HasTask("tclock54"), "the clock is whole")
Ticks(20)
Shot("clock")
ClickOn("_53")
Idle()
Shot("end")
Expect(HintOn("pazzle01"), "the hint points at the last piece")
ClickOn("pazzle01")
Expect(Flag("Part5Fin") == 1, "the chapter's end is due")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Idle()
Expect(Count("pazzle") == 25, "the chapter's pieces are all in the panel: " .. Count("pazzle"))
-- The player leaves through the pause dialog before the five seconds are up: scene 53's end fires its timer, so
-- the chapter is handed on all the same, and the menu's stage then leads to scene 61, never back into scene 53.
Key("Escape")
Until(function() return Window("pause") end, 5, "Escape to open the pause dialog")
Button("menu")
Until(function() return Scene() == "" end, 100, "the scene to end for the main menu")
Expect(Value("NextLevel") == "61", "the chapter ended with the scene: " .. tostring(Value("NextLevel")))
Expect(Value("menuPuzzle") == "4" and Value("menuPuzzlePending") == "1", "chapter 5's stage of the board is pending")
SaveState("finale")
Quit()
