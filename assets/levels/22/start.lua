-- Scene 22 is set up: the panel's blinking lamp and a hint flyer by the card table.
actionAnimationAdd("lamp22")
actionTipAdd(290, 480, 120)
