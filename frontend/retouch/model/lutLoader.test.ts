// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createLutLoader, sortByLabel } from './lutLoader';
import { cubeText, latticeTable } from './testSupport/cubeFixtures';

const IDENTITY = cubeText(latticeTable(2, (r, g, b) => [r, g, b]));

describe('table cache', () => {
  it('fetches a key once, also for a second use while the first fetch runs', async () => {
    const fetchText = vi.fn(async () => IDENTITY);
    const luts = createLutLoader(fetchText);
    const [a, b] = await Promise.all([luts.load('warm'), luts.load('warm')]);
    const c = await luts.load('warm');
    expect(fetchText).toHaveBeenCalledTimes(1);
    expect(a).toBe(b);
    expect(c).toBe(a);
  });

  it.each([
    [
      'a failed request',
      async () => {
        throw new Error('Failed to load LUT: warm');
      },
      'Failed to load LUT: warm',
    ],
    ['a file that cannot be used', async () => 'LUT_3D_SIZE 3\n0 0 0', 'LUT_3D_SIZE 3 needs 27'],
  ])('%s is reported and not kept, so the next use fetches again', async (_name, failing, message) => {
    const fetchText = vi
      .fn(failing)
      .mockImplementationOnce(failing)
      .mockImplementationOnce(async () => IDENTITY);
    const luts = createLutLoader(fetchText);
    await expect(luts.load('warm')).rejects.toThrow(message);
    await expect(luts.load('warm')).resolves.toMatchObject({ size: 2 });
    expect(fetchText).toHaveBeenCalledTimes(2);
  });
});

describe('table list order', () => {
  it('sorts by label, case and accents in language order', () => {
    const sorted = sortByLabel([
      { key: 'b', label: 'teal' },
      { key: 'a', label: 'Émeraude' },
      { key: 'c', label: 'amber' },
    ]);
    expect(sorted.map((e) => e.label)).toEqual(['amber', 'Émeraude', 'teal']);
  });
});
