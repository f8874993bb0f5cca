-- The loader's groups of the loading screen: the group "levels/<scene>" is the scene's folder.
setmetatable(_G, { __index = function(_, name)
  if type(name) == "string" and string.match(name, "^levels/[%w_]+$") then return { name .. "/*" } end
end })
