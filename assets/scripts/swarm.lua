-- The swarm sample: catch the ten birds that flock after the pointer; the right button switches the pointer's
-- stars. Escape pauses; Close ends it.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, Color(240, 230, 200) } },
  Window {
    name = "swarmframe", x = kCenter, y = kCenter, w = 440, h = 500,
    dialog.Panel(),
    Swarm { name = "swarm", x = 20, y = 20, w = 400, h = 400, edgebounce = 0.8, damping = 0.5, butterflypull = 2,
            butterflyrepel = 60 },
    Button { name = "close", label = "SWARM_CLOSE", close = true, x = kCenter, y = kMax - 60, graphics = button,
             sound = "sounds/click.ogg" },
  },
}
