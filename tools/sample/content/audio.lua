-- Music, typing clicks and the sound effects that the game window, the inventory, the hint system and the
-- puzzles' base play by name.
folder "audio" {
    music { "chapter1", key = 0 },
    music { "chapter2", key = 3 },
    music { "chapter3", key = 5 },
    music { "chapter4", key = -2 },
    music { "chapter5", key = 7 },
    music { "mainmenumusic", kind = "tune", key = 0 },
    typing { count = 4 },
    sounds {
        "sfxLvlChange",
        "sfxItemAdd", "sfxItemSub", "sfxItemDone", "sfxTaskAdd", "sfxTaskDone",
        "sfxHelpClick", "sfxHelpAdd", "sfxHelpReady",
        "sfxMgDone",
        "Intro", "PuzzleDone", "PuzzleGrab", "PuzzlePlace",
    },
}
