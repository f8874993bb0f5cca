-- Scene 13 is set up: the pump, its hanging rope and a hint flyer by the gear.
actionAnimationAdd("pump")
actionRopeVerticalAdd(860, 120, 160)
actionTipAdd(560, 520, 120)
