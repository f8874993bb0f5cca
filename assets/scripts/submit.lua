-- The score submission: a name for an anonymous score, or an account with its password (typed every time; only
-- the account name is remembered). While the request runs the form shows "submitconnect" and offers no way out: a
-- request on its way reaches the server whatever the form does. A failure, or a submission refused before it
-- started, shows its message in place of the edits with a "Back" to editing, and "cancel" again. Success closes the
-- form with "qualified" or "success". The name field has the keyboard from the start.
local ui = "pictures/ui/"
local dialog = ReadFile("scripts/dialogframe.lua")
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }
local check = { ui .. "check_off.png", ui .. "check_on.png", ui .. "check_off_over.png", ui .. "check_on_over.png" }
local editing = { "namelabel", "namefield", "nameedit", "accountlabel", "accountfield", "accountedit", "passlabel",
                  "passfield", "passedit", "remember", "submittoserver", "cancel" }

function SwitchModes(sending)
  for _, name in ipairs(editing) do SetWindowVisible(name, not sending) end
  SetWindowVisible("submitconnect", sending)
  SetWindowVisible("submiterror", false)
  SetWindowVisible("submiterrorok", false)
  if not sending and GetLabel("nameedit") == "" and GetLabel("accountedit") == "" then
    SetWindowVisible("submittoserver", false)
  end
end

local function Send()
  SubmitToServer(GetLabel("nameedit"), GetLabel("accountedit"), GetLabel("passedit"),
                 GetButtonToggleState("remember"), gMedalsMode)
end

local function Edit(name, y, extra)
  local t = { name = name, label = "#", x = 190, y = y + 2, w = 230, h = 24, length = 24, flags = kVAlignCenter,
              ignore = "<>" }
  for k, v in pairs(extra or {}) do t[k] = v end
  return TextEdit(t)
end

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  SubmitWindow {
    name = "submit", x = kCenter, y = kCenter, w = 460, h = 320, medals = gSubmitMedals == true,
    dialog.Panel(),
    Text { name = "title", label = "SUBMIT_TITLE", x = 0, y = 8, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 24, cream } },
    Text { name = "namelabel", label = "SUBMIT_NAME", x = 24, y = 60, w = 160, h = 28, flags = kVAlignCenter },
    Bitmap { name = "namefield", x = 184, y = 60, image = ui .. "field_wide.png" },
    Edit("nameedit", 60),
    Text { name = "accountlabel", label = "SUBMIT_ACCOUNT", x = 24, y = 100, w = 160, h = 28, flags = kVAlignCenter },
    Bitmap { name = "accountfield", x = 184, y = 100, image = ui .. "field_wide.png" },
    Edit("accountedit", 100),
    Text { name = "passlabel", label = "SUBMIT_PASSWORD", x = 24, y = 140, w = 160, h = 28, flags = kVAlignCenter },
    Bitmap { name = "passfield", x = 184, y = 140, image = ui .. "field_wide.png" },
    Edit("passedit", 140, { password = true, ignore = "" }),
    Button { name = "remember", type = kToggle, x = 24, y = 180, w = 360, label = "SUBMIT_REMEMBER", labelx = 30,
             labelflags = kToggleButtonAlignment - kHAlignCenter, graphics = check, sound = "sounds/click.ogg" },
    Text { name = "submitconnect", label = "SUBMIT_CONNECT", x = 24, y = 100, w = 412, h = 60,
           flags = kHAlignCenter + kVAlignCenter },
    Text { name = "submiterror", label = "#", x = 24, y = 80, w = 412, h = 100, flags = kHAlignCenter },
    Button { name = "submiterrorok", label = "SUBMIT_BACK", x = kCenter, y = 190, graphics = button,
             sound = "sounds/click.ogg", command = function() SwitchModes(false) end },
    Button { name = "submittoserver", label = "SUBMIT_SEND", default = true, x = 48, y = kMax - 60, graphics = button,
             sound = "sounds/click.ogg", command = Send },
    Button { name = "cancel", label = "SUBMIT_CANCEL", close = true, cancel = true, x = kMax - 144, y = kMax - 60,
             graphics = button, sound = "sounds/click.ogg" },
  },
}
SwitchModes(false)
SetFocus("nameedit")
