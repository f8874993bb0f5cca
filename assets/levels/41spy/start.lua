-- The peep view of scene 41 opens with its fan turning.
actionAnimationAdd("fan")
