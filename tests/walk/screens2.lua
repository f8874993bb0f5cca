-- The second process on screens.lua's user folder: the sound switched off there is still off, in the stored value
-- and in the options' switch, and the effects' volume set there is kept, where the slider's thumb stands.

-- Whether an options switch shows its "on" picture, whose middle holds a lit tick; the "off" picture is dark there.
-- The switches' boxes stand 40 pixels into the 480-pixel options window, 24 pixels wide.
local function SwitchLooksOn(name)
  _CaptureFrame(2)
  local centreX = _WindowCentre("options")
  local _, y = _WindowCentre(name)
  local p = _Pixel(centreX - 240 + 52, y)
  local r, g, b = math.floor(p / 65536) % 256, math.floor(p / 256) % 256, p % 256
  return r + g + b > 500
end

-- Where the thumb of an options volume slider stands at this value: the sliders are 200 pixels wide, their thumb
-- 16, so its middle is 8 + 184 * value pixels into the slider.
local function SliderThumb(name, value)
  local x, y = _WindowCentre(name)
  return x - 100 + 8 + math.floor(184 * value + 0.5), y
end

Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(MenuReady, 1500, "the menu's buttons")
Expect(Value("name") == "Bea", "the player is still current")
Expect(Value("soundoff") == "1", "the sound is still off")
Expect(Value("soundlevel") == "250" and Value("musiclevel") == "750", "the volumes are kept")
Button("options")
Until(function() return Window("mutebox") end, 100, "the options")
Expect(SwitchLooksOn("mutebox") == true, "the options show the sound off")
Shot("options")
-- The effects' thumb stands at a quarter, where a press takes it (a press beside it would page instead): dragged
-- to a half and kept. The music dragged down and cancelled keeps its volume.
local x0, y = SliderThumb("sfxlevelslider", 0.25)
Drag(x0, y, SliderThumb("sfxlevelslider", 0.5), y, 4)
Button("ok")
Until(MenuReady, 100, "the menu")
Expect(Value("soundlevel") == "500", "the effects' thumb moved from a quarter to a half: " ..
       tostring((Value("soundlevel"))))
Button("options")
Until(function() return Window("musiclevelslider") end, 100, "the options again")
x0, y = SliderThumb("musiclevelslider", 0.75)
Drag(x0, y, SliderThumb("musiclevelslider", 0), y, 4)
Button("cancel")
Until(MenuReady, 100, "the menu")
Expect(Value("musiclevel") == "750" and Value("soundlevel") == "500", "Cancel keeps the stored volumes")
Quit()
