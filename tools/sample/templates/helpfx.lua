-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- The hint marker's trail: small lights left behind where the marker flies, while gActive is not 0.
SetTexture("sample_soft.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(128)

pPosition:Init(dLocus + fRange(Vec2(-4, -4), Vec2(4, 4)))
pVelocity:Init(f2dRadius(fRange(2, 12)))
pScale:Init(fRange(0.2, 0.4))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 0.9))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 0.9, 600, 0)))
Anim(fExpire(fLessEqual(600, pAge)))

if gActive == nil then gActive = 0 end
local generator = NewParticleGenerator()

function Update(seconds)
    if gActive ~= 0 then CreateParticles(generator(60, seconds * 1000)) end
end
