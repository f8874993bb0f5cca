-- A frame of the game as bench/scene_love.cpp took it down, drawn the way a LÖVE game draws: pictures as sprites
-- (an image and a quad, so that LÖVE batches runs of one image), other shapes as meshes made once, fills as
-- rectangles, texts printed in the outline font. Arguments: the folder holding scene.txt and the pictures, the
-- font file, and where to write a PNG of the frame (drawn once at set-up). Lines of scene.txt:
--   picture <index> <file>                       an image to load
--   blend <mode>                                 the engine's blend mode, from then on
--   scissor <x> <y> <w> <h>                      the clip rectangle, from then on
--   sprite <picture> <x> <y> <w> <h> <u0> <v0> <u1> <v1> <r> <g> <b> <a>
--   fill -1 <x> <y> <w> <h> <u0> <v0> <u1> <v1> <r> <g> <b> <a>
--   mesh <picture or -1> <fan|strip|triangles> <n> then n times <x> <y> <u> <v> <r> <g> <b> <a>
--   text <size> <x> <baseline y> <r> <g> <b> <a> <text to the end of the line>
local kBlends = {
    [0] = { "alpha", "alphamultiply" },
    [1] = { "replace", "alphamultiply" },
    [2] = { "add", "alphamultiply" },
    [3] = { "subtract", "alphamultiply" },
    [4] = { "multiply", "premultiplied" },
    [5] = { "replace", "alphamultiply" },
    [6] = { "alpha", "alphamultiply" },
}

local function numbers(line)
    local out = {}
    for word in line:gmatch("%S+") do
        out[#out + 1] = tonumber(word) or word
    end
    return out
end

return function(args)
    local folder, fontFile = args[1], args[2]
    local file = assert(io.open(fontFile, "rb"))
    local fontBytes = file:read("*a")
    file:close()
    local fonts = {}
    local function font(size)
        if not fonts[size] then
            fonts[size] = love.graphics.newFont(love.filesystem.newFileData(fontBytes, "scene.ttf"), size)
        end
        return fonts[size]
    end
    local images = {}
    local ops = {}
    for line in io.lines(folder .. "/scene.txt") do
        local kind = line:match("^(%S+)")
        if kind == "picture" then
            local index, name = line:match("^picture (%d+) (%S+)")
            local f = assert(io.open(folder .. "/" .. name, "rb"))
            local bytes = f:read("*a")
            f:close()
            local image = love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, name)))
            image:setFilter("linear", "linear")
            images[tonumber(index)] = image
        elseif kind == "blend" then
            local mode = kBlends[tonumber(line:match("%d+"))] or kBlends[0]
            ops[#ops + 1] = { "blend", mode[1], mode[2] }
        elseif kind == "scissor" then
            local v = numbers(line)
            if v[2] == "none" then
                ops[#ops + 1] = { "scissor" }
            else
                ops[#ops + 1] = { "scissor", v[2], v[3], v[4], v[5] }
            end
        elseif kind == "sprite" or kind == "fill" then
            local v = numbers(line)
            local image = images[v[2]]
            local x, y, w, h, u0, v0, u1, v1 = v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]
            local color = { v[11], v[12], v[13], v[14] }
            if image then
                local iw, ih = image:getDimensions()
                local sx, sy, ox, oy = 1, 1, 0, 0
                if u1 < u0 then
                    u0, u1, sx = u1, u0, -1
                end
                if v1 < v0 then
                    v0, v1, sy = v1, v0, -1
                end
                local qw, qh = (u1 - u0) * iw, (v1 - v0) * ih
                local quad = love.graphics.newQuad(u0 * iw, v0 * ih, qw, qh, iw, ih)
                if sx < 0 then ox = qw end
                if sy < 0 then oy = qh end
                ops[#ops + 1] = { "sprite", image, quad, x, y, sx * w / qw, sy * h / qh, ox, oy, color }
            else
                ops[#ops + 1] = { "fill", x, y, w, h, color }
            end
        elseif kind == "mesh" then
            local v = numbers(line)
            local image, mode, n = images[v[2]], v[3], v[4]
            local vertices = {}
            for i = 0, n - 1 do
                local k = 5 + i * 8
                vertices[#vertices + 1] = { v[k], v[k + 1], v[k + 2], v[k + 3], v[k + 4], v[k + 5], v[k + 6], v[k + 7] }
            end
            local mesh = love.graphics.newMesh(vertices, mode, "static")
            if image then mesh:setTexture(image) end
            ops[#ops + 1] = { "mesh", mesh }
        elseif kind == "text" then
            local size, x, y, r, g, b, a, text =
                line:match("^text (%S+) (%S+) (%S+) (%S+) (%S+) (%S+) (%S+) (.*)$")
            local f = font(tonumber(size))
            ops[#ops + 1] = { "text", f, text, tonumber(x), tonumber(y) - f:getBaseline(),
                { tonumber(r), tonumber(g), tonumber(b), tonumber(a) } }
        end
    end
    local g = love.graphics
    local function draw()
        g.setBlendMode("alpha", "alphamultiply")
        g.setScissor()
        for _, op in ipairs(ops) do
            local kind = op[1]
            if kind == "sprite" then
                g.setColor(op[10])
                g.draw(op[2], op[3], op[4], op[5], 0, op[6], op[7], op[8], op[9])
            elseif kind == "blend" then
                g.setBlendMode(op[2], op[3])
            elseif kind == "scissor" then
                if op[2] then
                    g.setScissor(op[2], op[3], op[4], op[5])
                else
                    g.setScissor()
                end
            elseif kind == "fill" then
                g.setColor(op[6])
                g.rectangle("fill", op[2], op[3], op[4], op[5])
            elseif kind == "mesh" then
                g.setColor(1, 1, 1, 1)
                g.draw(op[2])
            elseif kind == "text" then
                g.setColor(op[6])
                g.setFont(op[2])
                g.print(op[3], op[4], op[5])
            end
        end
        g.setScissor()
    end
    -- The frame's picture, to compare with the game's.
    if args[3] then
        local canvas = g.newCanvas(1024, 768)
        g.setCanvas(canvas)
        g.clear(0x20 / 255, 0x40 / 255, 0x60 / 255, 1)
        draw()
        g.setCanvas()
        local out = assert(io.open(args[3], "wb"))
        out:write(canvas:newImageData():encode("png"):getString())
        out:close()
    end
    return draw
end
