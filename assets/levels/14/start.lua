-- Scene 14 is set up: the bubbling pipes and a hint flyer by the machine.
actionAnimationAdd("pipes")
actionTipAdd(480, 340, 140)
