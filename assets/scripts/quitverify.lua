-- Run by the game when the main window is asked to close: asks the player before quitting. The question waits in
-- the main loop's command queue, so it opens over whatever window is up. Nobody can answer a headless run, which
-- therefore quits at once.
local function Quit() PostMessage(CreateNamedMessage(kQuitNow, "")) end

if IsEnabled("headlessscreenshot") then
  Quit()
elseif not gQuitVerifyOpen then
  gQuitVerifyOpen = true
  table.insert(gCommandQueue, function()
    local answer = DoModal("scripts/quitdialog.lua")
    gQuitVerifyOpen = nil
    if answer == "yes" then Quit() end
  end)
end
