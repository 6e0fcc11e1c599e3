// Random numbers of the editor: the seeded film grain and the per-request seed.

const MODULUS = 2147483647;

/**
 * The minimal-standard Lehmer generator: each call returns the next number in
 * [0, 1). The product stays below 2^53, so doubles keep it exact.
 */
export function parkMillerRandom(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 16807) % MODULUS;
    return (state - 1) / (MODULUS - 1);
  };
}

/** The seed sent with a server operation: 0..2147483646. */
export function randomSeed(random: () => number = Math.random): number {
  return Math.floor(random() * MODULUS);
}
