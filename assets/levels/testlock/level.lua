-- The order of the lock's buttons: the right one first.
a(2, 1)
