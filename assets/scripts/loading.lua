-- The loading screen before a scene: the scene's pictures are asked for from the loader (the group is the scene's
-- folder, see sceneassets.lua), and the bar closes the dialog once they have all loaded.
LoaderReset()
Load("scripts/sceneassets.lua", "levels/" .. GetPlayerScene())
MakeDialog {
  Window { name = "loadingscreen", x = 0, y = 0, w = kMax, h = kMax,
    Text { name = "title", label = "LOADING", x = 0, y = 300, w = kMax, h = 40,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 22, Color(240, 230, 200) } },
    Loading { name = "bar", x = kCenter, y = 360, w = 400, h = 24, loadingbar = { x = 0, y = 0, w = kMax, h = kMax } },
  },
}
