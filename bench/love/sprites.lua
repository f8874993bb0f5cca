-- The sprite scene of bench/spritescene.h. Arguments: sprite count, "linear" for linear filtering, the sprites'
-- alpha (0-255, 192 unless given).
local kSize = 64

local function makeImage(filter)
    local data = love.image.newImageData(kSize, kSize)
    for y = 0, kSize - 1 do
        for x = 0, kSize - 1 do
            data:setPixel(x, y, x * 4 / 255, 0x80 / 255, 0x40 / 255, bit.band((x + y) * 2, 0xFF) / 255)
        end
    end
    local image = love.graphics.newImage(data)
    image:setFilter(filter, filter)
    return image
end

return function(args)
    local count = tonumber(args[1]) or 2000
    local filter = args[2] == "linear" and "linear" or "nearest"
    local alpha = (tonumber(args[3]) or 0xC0) / 255
    local image = makeImage(filter)
    local random = love.math.newRandomGenerator(7)
    local xs, ys = {}, {}
    for i = 1, count do
        xs[i] = random:random(0, 1024 - kSize)
        ys[i] = random:random(0, 768 - kSize)
    end
    return function()
        love.graphics.setColor(1, 1, 1, alpha)
        for i = 1, count do
            love.graphics.draw(image, xs[i], ys[i])
        end
    end
end
