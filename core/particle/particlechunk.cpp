/*
 * Supplies the Lua prelude that gives effect scripts their expression syntax, as one string
 * literal with static storage that callers must not free. Arithmetic on values or particle members
 * calculates nothing at once: it nests tables holding a command name and its arguments. Init and
 * Anim hand such a tree to CompileParam, which extends the pending program, and only then call the
 * accumulate function that moves it to a stream, so that order must stay. ParticleMemberMT must
 * exist before the chunk runs, because its methods are attached straight away; native functions
 * called inside function bodies are looked up only when those bodies run.
 */
#include "core/particle/particlechunk.h"

namespace TS50 {

// Blend constants, the value tables that Lua operators build into expression trees, the member methods that
// compile them into the init and animation streams, and small helpers for effect scripts.
const char* ParticleChunkSource() {
    // The generator carries unspent milliseconds between calls: at rate 30, a 50 ms step gives
    // floor(1.5) = 1 particle and keeps 50 - 33 = 17 ms; a rate not above zero returns 0 and adds
    // no time. NewTimeout tests before subtracting, so NewTimeout(1) stepped by 0.6 answers false,
    // false, then true. Numeric keys build index nodes, while other keys use rawget, so an absent
    // name yields nil. RequireVelocity allocates its two floats only while pVelocity is nil, so
    // repeated calls share one member. The empty Update is a default that a script's own
    // definition replaces.
    return R"lua(
kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMultiplicative = 4
kBlendMode = "blendmode"

ValueMT = {}

function CreateValue(name, args)
    return setmetatable({cmd = name, params = args}, ValueMT)
end

local function AddOperators(mt)
    mt.__lt = function(a, b) return CreateValue("lt", {a, b}) end
    mt.__le = function(a, b) return CreateValue("le", {a, b}) end
    mt.__add = function(a, b) return CreateValue("add", {a, b}) end
    mt.__sub = function(a, b) return CreateValue("sub", {a, b}) end
    mt.__div = function(a, b) return CreateValue("div", {a, b}) end
    mt.__mul = function(a, b) return CreateValue("mul", {a, b}) end
    -- Lua hands __unm its operand twice; negation takes one.
    mt.__unm = function(a) return CreateValue("unm", {a}) end
end

AddOperators(ValueMT)
ValueMT.__index = function(value, key)
    if type(key) == "number" then return CreateValue("vindex", {value, key}) end
    return rawget(ValueMT, key)
end

function CompileParameters(t)
    local widths = {}
    for i = 1, #t do widths[i] = CompileParam(t[i]) end
    return widths
end

-- The member metatable is the chunk's alone: the host takes the global away once the chunk has run.
local ParticleMemberMT = ParticleMemberMT
AddOperators(ParticleMemberMT)
ParticleMemberMT.__index = function(member, key)
    if type(key) == "number" then
        local offset = GetParticleMemberParts(member)
        return CreateValue("index", {offset, key})
    end
    return rawget(ParticleMemberMT, key)
end

local function Assign(member, value)
    local offset, width = GetParticleMemberParts(member)
    CompileParameters({CreateValue("assign", {value, offset, width})})
end

function ParticleMemberMT.Init(member, value)
    Assign(member, value)
    AccumulateInitStream()
end

function ParticleMemberMT.Anim(member, value)
    Assign(member, value)
    AccumulateAnimStream()
end

function fGreater(a, b) return fLess(b, a) end
function fGreaterEqual(a, b) return fLessEqual(b, a) end

function Init(statement)
    CompileParameters({statement})
    AccumulateInitStream()
end

function Anim(statement)
    CompileParameters({statement})
    AccumulateAnimStream()
end

function Spawn(n)
    CreateParticles(n)
    Create()
end

function Value(x) return setmetatable({x}, ValueMT) end
function Vec2(x, y) return setmetatable({x, y}, ValueMT) end
function Vec3(x, y, z) return setmetatable({x, y, z}, ValueMT) end
function Color(r, g, b, a) return setmetatable({r, g, b, a}, ValueMT) end

function SetBlendMode(mode) SetRendererOption1(kBlendMode, mode) end

function NewParticleGenerator()
    local accumulated = 0
    local generator = function(rate, milliseconds)
        if not (rate > 0) then return 0 end
        accumulated = accumulated + milliseconds
        local n = math.floor(accumulated / 1000 * rate)
        accumulated = accumulated - math.floor(n * 1000 / rate)
        return n
    end
    ParticlesPerSecond = generator
    return generator
end

function NewTimeout(seconds)
    local remaining = seconds
    return function(passed)
        if remaining < 0 then return true end
        remaining = remaining - passed
        return false
    end
end

function SetTexture(name) _SetTexture(name) end

function RequireVelocity()
    if pVelocity == nil then pVelocity = Allocate(2) end
end

function SetUpGravity(accel)
    RequireVelocity()
    pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, accel)))
end

function Update() end

function GUI_Slider(default) return default end
function GUI_Texture(default) return default end
function GUI_Select(default) return default end
function GUI_PickTexture(default) return default end
function GUI_ColorPick(r, g, b, a) return r, g, b, a end
function GUI_Graph(t) return t end
)lua";
}

}  // namespace TS50
