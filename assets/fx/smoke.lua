-- Smoke from a chimney: grey puffs that rise slowly, turn, grow and thin out.
SetTexture("dot.png")
SetBlendMode(kBlendNormal)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(300)

pPosition:Init(fRange(Vec2(-6, 0), Vec2(6, 0)))
pVelocity:Init(Vec2(fRange(-8, 8), fRange(-45, -30)))
pUp:Init(f2dRotation(fRange(0, 6.28)))
pScale:Init(fRange(1, 1.5))
pColor:Init(Color(0.6, 0.6, 0.62, 0))
pAge:Init(0)

pPosition:Anim(pPosition + fTimeScale(pVelocity + Vec2(6, 0)))
pScale:Anim(pScale + fTimeScale(0.8))
pAge:Anim(pAge + fAge())
pColor:Anim(fAlpha(pColor, fFade(pAge, 0, 300, 0.5, 2700, 0)))
Anim(fExpire(fLessEqual(3000, pAge)))

local generator = NewParticleGenerator()

function Update(seconds)
    CreateParticles(generator(40, seconds * 1000))
end
