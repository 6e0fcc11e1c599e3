import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../api/types';
import { sameBesideProgress, sameShownItem } from './itemChanges';

const report: QueueItem = {
  id: 'a',
  mode: 'image',
  status: 'image_generating',
  character_ids: ['c1', 'c2'],
  progress: { phase: 'image', step: 3, total_steps: 8, elapsed: 1.5 },
};

describe('whether a new report of an item changes what is shown', () => {
  it.each<[string, QueueItem, boolean, boolean]>([
    // [case, the new report, same shown, same beside the progress]
    ['a copy, its lists new', { ...report, character_ids: ['c1', 'c2'], progress: { ...report.progress } }, true, true],
    ['only the time run moved', { ...report, progress: { ...report.progress, elapsed: 2.5 } }, true, true],
    ['the next step', { ...report, progress: { ...report.progress, step: 4 } }, false, true],
    ['a preview came', { ...report, progress: { ...report.progress, preview_b64: 'AAA' } }, false, true],
    ['no progress any more', { ...report, progress: null }, false, true],
    ['a new status', { ...report, status: 'complete' }, false, false],
    ['a character less', { ...report, character_ids: ['c1'] }, false, false],
    ['a field added', { ...report, image_url: '/api/outputs/a.png' }, false, false],
    [
      'a field swapped for another',
      { id: 'a', mode: 'image', status: 'image_generating', character_ids: ['c1', 'c2'], seed: 1 },
      false,
      false,
    ],
  ])('%s', (_, next, shown, besideProgress) => {
    expect(sameShownItem(report, next)).toBe(shown);
    expect(sameBesideProgress(report, next)).toBe(besideProgress);
  });
});
