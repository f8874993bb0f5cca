-- The first menu of a start with players: a shorter opening, then the player's board shows shortly before the
-- menu shows its buttons at 20 seconds.
addAnimation(0, "intro3")
addAnimation(6000, "intro1")
addAnimation(12000, "intro_final")
stop(18000)
