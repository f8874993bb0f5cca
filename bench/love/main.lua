-- The sprite scene of bench/spritescene.h as a LÖVE game would draw it, timed per frame with glFinish before the
-- clock starts and before it is read, so that every timed frame was really rasterised. Arguments: sprite count,
-- "linear" for linear filtering. Once set up it prints "ready"; then each line read from standard input is a number
-- of frames to time: one untimed frame is drawn, then those, each reported as a "frame <milliseconds>" line. The
-- script ends with its input.
local ffi = require("ffi")
ffi.cdef [[ void* SDL_GL_GetProcAddress(const char* name); ]]

local kSize = 64
local kWarmFrames = 5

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

function love.run()
    local args = love.arg.parseGameArguments(arg)
    local count = tonumber(args[1]) or 2000
    local filter = args[2] == "linear" and "linear" or "nearest"
    local finish = ffi.cast("void (*)(void)", ffi.C.SDL_GL_GetProcAddress("glFinish"))
    local image = makeImage(filter)
    local random = love.math.newRandomGenerator(7)
    local xs, ys = {}, {}
    for i = 1, count do
        xs[i] = random:random(0, 1024 - kSize)
        ys[i] = random:random(0, 768 - kSize)
    end
    local function frame()
        love.graphics.origin()
        love.graphics.clear(0x20 / 255, 0x40 / 255, 0x60 / 255, 1)
        love.graphics.setColor(1, 1, 1, 0xC0 / 255)
        for i = 1, count do
            love.graphics.draw(image, xs[i], ys[i])
        end
        love.graphics.present()
    end
    return function()
        love.event.pump()
        for _ = 1, kWarmFrames do
            frame()
        end
        io.write("ready\n")
        io.flush()
        for line in io.lines() do
            local frames = tonumber(line) or 0
            finish()
            frame()
            for _ = 1, frames do
                finish()
                local start = love.timer.getTime()
                frame()
                finish()
                io.write(string.format("frame %.6f\n", (love.timer.getTime() - start) * 1000))
            end
            finish()
            io.flush()
            love.event.pump()
        end
        return 0
    end
end
