// The table pass of lut3d.ts as a WebAssembly kernel: the same double operations in the
// same order, so the bytes are the same. Build with -ffp-contract=off and no fast-math.
// With the red step precomputed, pixels go two at a time: the two chains of loads and
// lerps overlap, and their blues round in one vector.
#include <stdint.h>
#include <wasm_simd128.h>

typedef struct {
    int lo[256];
    int hi[256];
    double frac[256];
} Axis;

static void axis(Axis* a, int n, int stride) {
    int d = n - 1;
    for (int v = 0; v < 256; v++) {
        double c = ((double)v / 255.0) * (double)d;
        int i0 = (int)__builtin_floor(c);
        a->lo[v] = i0 * stride;
        a->hi[v] = (i0 + 1 < d ? i0 + 1 : d) * stride;
        a->frac[v] = c - (double)i0;
    }
}

static double lerp(double a, double b, double f) { return a + (b - a) * f; }

static v128_t lerp2(v128_t a, v128_t b, v128_t f) { return wasm_f64x2_add(a, wasm_f64x2_mul(wasm_f64x2_sub(b, a), f)); }

// Math.round(v * 255) stored into a clamped byte: ties go up, NaN and negatives give 0.
static uint8_t to_byte(double v) {
    double y = v * 255.0;
    if (!(y > 0.0)) return 0;
    if (y >= 255.0) return 255;
    double r = __builtin_floor(y);
    return (uint8_t)((int)r + (y - r >= 0.5));
}

static Axis green, blue, red;

// The red step for every red value and every green/blue lattice point, four doubles a
// point (the fourth unused), so a point loads as two pairs of lanes.
void lut3d_red_step(const float* t, int n, double* out) {
    axis(&red, n, 3);
    int points = n * n;
    for (int R = 0; R < 256; R++) {
        int r0 = red.lo[R], r1 = red.hi[R];
        double f = red.frac[R];
        for (int q = 0, p = 0; p < points; p++, q += n * 3) {
            *out++ = lerp(t[q + r0], t[q + r1], f);
            *out++ = lerp(t[q + r0 + 1], t[q + r1 + 1], f);
            *out++ = lerp(t[q + r0 + 2], t[q + r1 + 2], f);
            *out++ = 0.0;
        }
    }
}

// Math.round(v * 255) as a clamped byte, two lanes at once: ties go up, NaN and negatives
// give 0 (clamping first gives the same bytes). Each lane's low byte holds the answer:
// adding 2^52 to a whole number below it leaves the number in the low bits.
static v128_t to_bytes2(v128_t v) {
    v128_t y = wasm_f64x2_pmax(wasm_f64x2_splat(0.0), wasm_f64x2_mul(v, wasm_f64x2_splat(255.0)));
    y = wasm_f64x2_pmin(y, wasm_f64x2_splat(255.0));
    v128_t r = wasm_f64x2_floor(y);
    v128_t up = wasm_v128_and(wasm_f64x2_ge(wasm_f64x2_sub(y, r), wasm_f64x2_splat(0.5)), wasm_f64x2_splat(1.0));
    return wasm_f64x2_add(wasm_f64x2_add(r, wasm_f64x2_splat(4503599627370496.0)), up);
}

// One pixel's colour from the red step: R and G in the first vector's lanes, B in the second's first.
static inline void corners(const double* a, int plane, uint32_t rgb, v128_t* rg, v128_t* bx) {
    int R = rgb & 0xff, G = (rgb >> 8) & 0xff, B = rgb >> 16;
    const double* r = a + R * plane;
    v128_t fg = wasm_f64x2_splat(green.frac[G]);
    v128_t fb = wasm_f64x2_splat(blue.frac[B]);
    const double* c00 = r + blue.lo[B] + green.lo[G];
    const double* c10 = r + blue.lo[B] + green.hi[G];
    const double* c01 = r + blue.hi[B] + green.lo[G];
    const double* c11 = r + blue.hi[B] + green.hi[G];
    *rg = lerp2(lerp2(wasm_v128_load(c00), wasm_v128_load(c10), fg),
                lerp2(wasm_v128_load(c01), wasm_v128_load(c11), fg), fb);
    *bx = lerp2(lerp2(wasm_v128_load(c00 + 2), wasm_v128_load(c10 + 2), fg),
                lerp2(wasm_v128_load(c01 + 2), wasm_v128_load(c11 + 2), fg), fb);
}

// RGBA bytes in place from the red step laid out by lut3d_red_step; alpha is kept.
void lut3d_apply_red(uint8_t* px, int bytes, const double* a, int n) {
    axis(&green, n, 4);
    axis(&blue, n, 4 * n);
    int plane = n * n * 4;
    uint32_t* words = (uint32_t*)px;
    int count = bytes / 4;
    int i = 0;
    uint32_t last = 0xffffffffu, out = 0;
    for (; i + 1 < count; i += 2) {
        uint32_t w0 = words[i], w1 = words[i + 1];
        // Flat areas repeat colours: a pair of the last pair's second colour takes its answer.
        if ((w0 & 0xffffffu) == last && (w1 & 0xffffffu) == last) {
            words[i] = out | (w0 & 0xff000000u);
            words[i + 1] = out | (w1 & 0xff000000u);
            continue;
        }
        v128_t rg0, bx0, rg1, bx1;
        corners(a, plane, w0 & 0xffffffu, &rg0, &bx0);
        corners(a, plane, w1 & 0xffffffu, &rg1, &bx1);
        v128_t b01 = to_bytes2(wasm_i64x2_shuffle(bx0, bx1, 0, 2));
        v128_t p0 = wasm_i8x16_shuffle(to_bytes2(rg0), b01, 0, 8, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        v128_t p1 = wasm_i8x16_shuffle(to_bytes2(rg1), b01, 0, 8, 24, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        words[i] = wasm_i32x4_extract_lane(p0, 0) | (w0 & 0xff000000u);
        uint32_t o1 = wasm_i32x4_extract_lane(p1, 0);
        words[i + 1] = o1 | (w1 & 0xff000000u);
        last = w1 & 0xffffffu;
        out = o1;
    }
    for (; i < count; i++) {
        uint32_t w = words[i];
        v128_t rg, bx;
        corners(a, plane, w & 0xffffffu, &rg, &bx);
        v128_t p = wasm_i8x16_shuffle(to_bytes2(rg), to_bytes2(bx), 0, 8, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        words[i] = wasm_i32x4_extract_lane(p, 0) | (w & 0xff000000u);
    }
}

static double trilinear(const float* t, int q00, int q10, int q01, int q11, int r0, int r1, double fr, double fg,
                        double fb) {
    return lerp(lerp(lerp(t[q00 + r0], t[q00 + r1], fr), lerp(t[q10 + r0], t[q10 + r1], fr), fg),
                lerp(lerp(t[q01 + r0], t[q01 + r1], fr), lerp(t[q11 + r0], t[q11 + r1], fr), fg), fb);
}

// RGBA bytes in place straight from the table, for tables too large to precompute.
void lut3d_apply_table(uint8_t* px, int bytes, const float* t, int n) {
    axis(&red, n, 3);
    axis(&green, n, 3 * n);
    axis(&blue, n, 3 * n * n);
    int lastR = -1, lastG = -1, lastB = -1;
    uint8_t outR = 0, outG = 0, outB = 0;
    for (int p = 0; p < bytes; p += 4) {
        int R = px[p], G = px[p + 1], B = px[p + 2];
        if (R != lastR || G != lastG || B != lastB) {
            lastR = R;
            lastG = G;
            lastB = B;
            double fr = red.frac[R], fg = green.frac[G], fb = blue.frac[B];
            int r0 = red.lo[R], r1 = red.hi[R];
            int q00 = blue.lo[B] + green.lo[G], q10 = blue.lo[B] + green.hi[G];
            int q01 = blue.hi[B] + green.lo[G], q11 = blue.hi[B] + green.hi[G];
            outR = to_byte(trilinear(t, q00, q10, q01, q11, r0, r1, fr, fg, fb));
            outG = to_byte(trilinear(t, q00 + 1, q10 + 1, q01 + 1, q11 + 1, r0, r1, fr, fg, fb));
            outB = to_byte(trilinear(t, q00 + 2, q10 + 2, q01 + 2, q11 + 2, r0, r1, fr, fg, fb));
        }
        px[p] = outR;
        px[p + 1] = outG;
        px[p + 2] = outB;
    }
}
