-- Run by the game when the player's progress stops reaching the disk, with gSaveFailure naming the words
-- (SAVE_DISKFULL or SAVE_NOWRITE). The notice waits in the main loop's command queue, so it opens over whatever
-- window is up; the game goes on under it.
local words = gSaveFailure
table.insert(gCommandQueue, function()
  gSaveFailure = words
  DoModal("scripts/savenotice.lua")
end)
