-- fx/{{NAME}}.lua: made by tools/sample from the effect template "{{TEMPLATE}}"; change the template, not this file.
-- A hint is shown: one burst of stars when gActive becomes 1, after which the effect sets gActive back to 0.
SetTexture("sample_soft.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(96)

pPosition:Init(dLocus)
pVelocity:Init(f2dRadius(fRange(40, 140)))
pScale:Init(fRange(0.2, 0.4))
pColor:Init(Color({{R}}, {{G}}, {{B}}, 1))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 900, 0)))
Anim(fExpire(fLessEqual(900, pAge)))

if gActive == nil then gActive = 0 end

function Update(seconds)
    if gActive ~= 0 then
        CreateParticles(64)
        gActive = 0
    end
end
