-- The peep view of scene 11 opens with its fan turning.
actionAnimationAdd("fan")
