-- The first menu of the very first start: the whole opening, as long as the intro's.
addAnimation(0, "intro1")
addAnimation(4000, "intro2")
addAnimation(10000, "intro_final")
stop(12000)
