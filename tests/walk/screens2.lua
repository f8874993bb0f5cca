-- The second process on screens.lua's user folder: the sound switched off there is still off, in the stored value
-- and in the options' switch.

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

Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(MenuReady, 1500, "the menu's buttons")
Expect(Value("name") == "Bea", "the player is still current")
Expect(Value("soundoff") == "1", "the sound is still off")
Button("options")
Until(function() return Window("mutebox") end, 100, "the options")
Expect(SwitchLooksOn("mutebox") == true, "the options show the sound off")
Shot("options")
Button("cancel")
Until(MenuReady, 100, "the menu")
Quit()
