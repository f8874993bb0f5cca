-- The lock box opens the test lock until it is solved.
if actionGetGlobal("t1_solved") == 0 and logicSectorClick("_lockbox") then
  actionMgTestLock("testlock")
end
