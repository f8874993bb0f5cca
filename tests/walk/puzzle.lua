-- The test scene t1: its lock box opens our own two-button lock, the walk solves it through the mouse with the
-- lock's solver, and the scene hears of it once and hands out the medal.
Begin { CurLevel = "t1" }
Until(function() return Scene() == "t1" end, 500, "scene t1")
Idle()
Expect(HasTask("t1medal"), "scene t1 asks for the medal")
Expect(Minigame() == nil, "no puzzle is open on arrival")
Shot("arrival")

ClickOn("_lockbox")
local name, class = Minigame()
Expect(name == "testlock" and class == "MinigameTestLock", "the lock box opens the test lock: " .. tostring(name))
Ticks(5)
Shot("lock")
Hint()
Expect(Log("refused") == nil, "nothing was refused")
Shot("help")
Click(100, 700)
-- A wrong first button: the lock starts over, so its solver still needs both presses.
ClickIn("b1")
Expect(not PuzzleDone() and Minigame() == "testlock", "the wrong button leaves the lock shut")

local steps = Solve(20)
Expect(steps == 2, "the lock took two presses, not " .. tostring(steps))
Expect(Minigame() == nil, "the lock is closed")
Idle()
Expect(Flag("t1_solved") == 1, "the scene heard of the lock once, not " .. Flag("t1_solved") .. " times")
Expect(Count("medal") == 1 or not HasTask("t1medal"), "the medal is in the panel")
Ticks(20)
Expect(Flag("t1_solved") == 1, "and only once")
Shot("solved")

ClickOn("_lockbox")
Expect(Minigame() == nil, "the solved lock stays shut")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Expect(Log("missing") == nil, "nothing is missing: " .. tostring(Log("missing")))
Quit()
