"""Synthetic sound as ffmpeg expressions; only numbers of ours go into them."""
from ..media.picture import rng_for


def ambience(seed) -> str:
    rng = rng_for("ambience", seed)
    f1, f2 = 110 + rng.randint(0, 110), 220 + rng.randint(0, 220)
    return f"0.12*sin(2*PI*{f1}*t)*(0.6+0.4*sin(2*PI*0.25*t))" f"+0.07*sin(2*PI*{f2}*t)+0.02*(random(0)*2-1)"


def music(seed, bpm: float) -> str:
    rng = rng_for("music", seed)
    root = 130.81 * 2 ** (rng.randint(0, 11) / 12)
    beat = 60.0 / max(40.0, min(220.0, bpm))
    # A four-chord loop (I V vi IV) with a kick on every beat.
    return (
        f"0.16*sin(2*PI*{root:.2f}*pow(2\\,(4*eq(mod(floor(t/({beat * 4:.4f})),4),1)"
        f"+9*eq(mod(floor(t/({beat * 4:.4f})),4),2)+5*eq(mod(floor(t/({beat * 4:.4f})),4),3))/12)*t)"
        f"+0.08*sin(2*PI*{root * 1.5:.2f}*t)"
        f"+0.35*sin(2*PI*55*t)*exp(-18*mod(t,{beat:.4f}))"
    )


def voice(pitch: float) -> str:
    return f"0.3*sin(2*PI*{pitch:.1f}*t+3*sin(2*PI*5*t))*(0.55+0.45*sin(2*PI*3.3*t))" f"*gt(sin(2*PI*0.7*t),-0.6)"


def foley(seed) -> str:
    rng = rng_for("foley", seed)
    period = 0.35 + rng.random() * 0.6
    return f"0.4*(random(0)*2-1)*exp(-14*mod(t,{period:.3f}))+0.05*sin(2*PI*80*t)"
