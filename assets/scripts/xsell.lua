-- The cross-sell page: two lines at the top, eight description lines with a link button right of each, and the
-- site button, filled from "xsell/xsell.xml". Button positions are their centres.
local white = Color(255, 255, 255)
local page = { name = "xsell", x = kCenter, y = kCenter, w = 640, h = 480 }
table.insert(page, Text { name = "centertext1", x = 20, y = 8, w = 600, h = 28, font = { "__DEFAULT", 20, white } })
table.insert(page, Text { name = "centertext2", x = 20, y = 36, w = 600, h = 24, font = { "__DEFAULT", 16, white } })
for n = 1, 8 do
  table.insert(page, Text { name = "descrip" .. n, x = 20, y = 30 + n * 44, w = 460, h = 36,
                            font = { "__DEFAULT", 16, white },
                            label = "More to come" })
  if n <= 7 then table.insert(page, Window { name = "xsellbutton" .. n, x = 560, y = 48 + n * 44, w = 96, h = 32 }) end
end
table.insert(page, Window { name = "gamesite", x = 320, y = 456, w = 160, h = 32 })
MakeDialog { XSellWindow(page) }
SetupXSell()
