-- Every screen from the main menu, with a picture of each: the player choice and the new-player dialog with its
-- typing field, the options (the sound switched off and kept with OK), and the extras: high scores with a score
-- sent to the server, credits, the movie, the swarm and the chess pieces. screens2.lua finds the option applied in a
-- second process.

-- Whether an options switch shows its "on" picture, whose middle is dark; the "off" picture is gold throughout. The
-- switches' boxes stand 40 pixels into the 480-pixel options window, 24 pixels wide.
local function SwitchLooksOn(name)
  _CaptureFrame(2)
  local centreX = _WindowCentre("options")
  local _, y = _WindowCentre(name)
  local p = _Pixel(centreX - 240 + 52, y)
  local r, g, b = math.floor(p / 65536) % 256, math.floor(p / 256) % 256, p % 256
  return r + g + b < 300
end

Begin { name = "Ada" }
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(MenuReady, 1500, "the menu's buttons")
Shot("menu")

-- The player choice, and a new player typed into its dialog.
Button("changeplayer")
Until(function() return Window("new") end, 100, "the player choice")
Shot("chooseplayer")
Button("new")
Until(function() return Window("playername") end, 100, "the new-player dialog")
Button("playername")
for c in ("Bea"):gmatch(".") do Key(c) end
Shot("newplayer")
Button("ok")
Until(MenuReady, 200, "the menu after the new player")
Expect(Value("name") == "Bea", "the new player is current, not " .. tostring(Value("name")))

-- The options: the sound switch starts off; it is turned on and kept.
Button("options")
Until(function() return Window("mutebox") end, 100, "the options")
Expect(SwitchLooksOn("mutebox") == false, "the sound starts on")
Button("mutebox")
Shot("options")
Button("ok")
Until(MenuReady, 100, "the menu after the options")
Expect(Value("soundoff") == "1", "OK keeps the sound switched off")

-- The extras, each screen and back.
Button("extras")
Until(function() return Window("back") end, 100, "the extras")
Shot("extras")

-- A finished game's score sent from the high scores through the score submission to the local server that the
-- walk's test started (named beside the program): the form closes and the server's list congratulates.
LogScore(420)
Button("hiscores")
Until(function() return Window("submit") end, 100, "the high scores' submit button")
Button("submit")
Until(function() return Window("nameedit") end, 100, "the score submission")
Button("nameedit")
for c in ("Bea"):gmatch(".") do Key(c) end
Shot("submit")
Button("submittoserver")
Until(function() return Window("congratulations") end, 3000, "the server's list with its congratulations")
Expect(not Window("submittoserver"), "the submission form closed")
Shot("submitted")
Button("close")
Until(function() return Window("back") end, 100, "the extras after the submission")

local screens = {
  { "hiscores", "close", "close" },
  { "credits", "creditsframe", "close" },
  { "movie", "movieframe", "skip" },
  { "swarm", "swarmframe", "close" },
  { "chesspiece", "chessframe", "close" },
}
for _, s in ipairs(screens) do
  local button, window, close = s[1], s[2], s[3]
  Button(button)
  Until(function() return Window(window) end, 100, "the " .. button .. " screen")
  Ticks(30)
  Shot(button)
  Button(close)
  Until(function() return Window("back") end, 100, "the extras after " .. button)
end
Button("back")
Until(MenuReady, 100, "the menu after the extras")
Expect(Log("not found") == nil, "no picture, sound or file is missing: " .. tostring(Log("not found")))
Quit()
