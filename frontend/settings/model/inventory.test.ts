import { describe, expect, it } from 'vitest';
import type { ModelStatus } from '../../shell/api/types';
import { batchProgress, formatSize, groupByTier, missingModelsLabel } from './inventory';

describe('inventory labels', () => {
  it.each([
    [999, '999 MB'],
    [1000, '1.0 GB'],
    [15360, '15.4 GB'],
  ])('formatSize(%d) = %s', (mb, text) => {
    expect(formatSize(mb)).toBe(text);
  });

  it.each([
    [1, 'Download 1 Missing Model'],
    [3, 'Download 3 Missing Models'],
  ])('%d missing: %s', (n, text) => {
    expect(missingModelsLabel(n)).toBe(text);
  });
});

describe('groupByTier', () => {
  const model = (key: string, tier: string) => ({ key, display_name: key, tier, installed: false, size_mb: 10 });

  it('keeps the tier order, leaves out empty and unknown tiers, and states only summarised tiers', () => {
    const status = {
      models: [model('sv', 'style'), model('z', 'starter'), model('odd', 'other'), model('f', 'feature')],
      tiers: { starter: { installed: 0, total: 1, installed_mb: 0, total_mb: 1500 } },
    } as unknown as ModelStatus;
    const groups = groupByTier(status);
    expect(groups.map((g) => [g.label, g.stats])).toEqual([
      ['Starter Pack', '0/1 installed (0 MB / 1.5 GB)'],
      ['Feature Models', undefined],
      ['Style LoRAs', undefined],
    ]);
  });
});

describe('batchProgress', () => {
  it.each([
    [{ total: 3, completed: 1, failed: 0 }, 'Downloading models: 1 / 3 complete', false],
    [{ total: 3, completed: 2, failed: 1 }, 'Downloading models: 3 / 3 complete (1 failed)', true],
    [{ total: 3, completed: 0, failed: 3 }, 'Downloading models: 3 / 3 complete (3 failed)', true],
    // A "Get" press during the batch reports into the same counters: the line stops at the total.
    [{ total: 2, completed: 3, failed: 0 }, 'Downloading models: 2 / 2 complete', true],
  ])('%o', (counters, line, finished) => {
    expect(batchProgress(counters)).toEqual({ line, finished });
  });
});
