-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- A soft light that sits where the effect is (an animation layer it is bound to) and goes out while gActive is 0.
SetTexture("sample_soft.png")
SetBlendMode(kBlendAdditiveAlpha)
pAge = Allocate(1)
SetNumParticles(64)

pPosition:Init(dLocus + fRange(Vec2(-3, -3), Vec2(3, 3)))
pScale:Init(fRange(1.2, 1.6))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 0.5))
pAge:Init(0)

pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 0.5, 300, 0)))
Anim(fExpire(fLessEqual(300, pAge)))

if gActive == nil then gActive = 1 end
local generator = NewParticleGenerator()

function Update(seconds)
    if gActive ~= 0 then CreateParticles(generator(40, seconds * 1000)) end
end
