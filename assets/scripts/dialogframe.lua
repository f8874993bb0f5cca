-- The frame the small dialogs share, read by each with ReadFile: a window of its own name and size in the middle of
-- the screen, its panel under it, the cream text style, a title line and push buttons with the dialogs' pictures and
-- click. Frame(name, w, h, widgets) makes the dialog with the widgets, in order, over the panel. The dialogs that make
-- their own windows take Panel() from here.
local ui = "pictures/ui/"
local dialog = { cream = Color(240, 230, 200), field = ui .. "field.png", panel = ui .. "panel.png" }
local buttonPictures = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }

-- A push button of the dialogs: Button's fields, the pictures and the click sound added.
function dialog.Button(t)
  t.graphics = buttonPictures
  t.sound = "sounds/click.ogg"
  return Button(t)
end

-- A title across the whole dialog, centred in larger type: Text's fields but x, w, flags and font.
function dialog.Title(t)
  t.x, t.w = 0, kMax
  t.flags = kHAlignCenter + kVAlignCenter
  t.font = { "__DEFAULT", 22, dialog.cream }
  return Text(t)
end

-- The panel under a dialog's widgets, first among them, at the dialog's own size: the screen-sized fill picture, cut
-- to the dialog, and a brass rule along each edge. (A picture scaled to the screen would show only its magnified
-- corner.)
function dialog.Panel()
  local across, down = ui .. "panel_rule_h.png", ui .. "panel_rule_v.png"
  return Window {
    name = "panel", x = 0, y = 0, w = kMax, h = kMax,
    Bitmap { x = 0, y = 0, image = dialog.panel },
    Bitmap { x = 0, y = 0, image = across },
    Bitmap { x = 0, y = kMax - 2, image = across },
    Bitmap { x = 0, y = 0, image = down },
    Bitmap { x = kMax - 2, y = 0, image = down },
  }
end

function dialog.Frame(name, w, h, widgets)
  local window = { name = name, x = kCenter, y = kCenter, w = w, h = h, dialog.Panel() }
  for _, widget in ipairs(widgets) do window[#window + 1] = widget end
  MakeDialog {
    SetStyle { font = { "__DEFAULT", 18, dialog.cream } },
    Window(window),
  }
end

return dialog
