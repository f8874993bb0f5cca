-- A burst of sparks that fly out in every direction, sag a little and burn out; the effect then ends.
SetTexture("dot.png")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(200)

pVelocity:Init(f2dRadius(fRange(60, 240)))
pColor:Init(fHsl(Color(fRange(0.08, 0.14), 1, 0.6, 1)))
pScale:Init(fRange(0.3, 0.8))
pAge:Init(0)

SetUpGravity(150)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 700, 0)))
Anim(fExpire(fLessEqual(700, pAge)))

local burst = true

function Update(seconds)
    if burst then
        CreateParticles(120)
        burst = false
    elseif GetParticleCount() == 0 then
        Done()
    end
end
