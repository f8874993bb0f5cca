-- The peep view of the hall opens with its stars twinkling.
actionAnimationAdd("stars")
