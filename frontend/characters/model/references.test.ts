import { describe, expect, it } from 'vitest';
import { consistencyLine, propagateTargets, referenceNumberLabel, referenceSlots } from './references';

const ref = (type: string, n: number) => ({ type, url: `/api/outputs/${type}.png`, shot_number: n });

describe('reference slots', () => {
  it('show the reference of their type and number themselves 1 to 4', () => {
    const slots = referenceSlots([ref('closeup', 5), ref('front', 1), ref('three_quarter', 2)]);
    expect(slots.map((s) => [s.angle, s.number, s.ref?.shot_number ?? null])).toEqual([
      ['front', 1, 1],
      ['back', 2, null],
      ['profile', 3, null],
      ['closeup', 4, 5],
    ]);
  });

  it('carry an edit to the other slots that hold a reference', () => {
    expect(propagateTargets([ref('front', 1), ref('back', 2), ref('closeup', 4)], 1)).toEqual([2, 4]);
    expect(propagateTargets([], 1)).toEqual([]);
  });

  it.each([
    [1, 'Front'],
    [4, 'Close'],
    [5, 'Shot 5'],
  ])('number %s reads %s', (n, label) => {
    expect(referenceNumberLabel(n)).toBe(label);
  });
});

describe('consistency line', () => {
  it.each([
    ['unchecked', { validation_passed: 0 }, null],
    ['never checked', {}, null],
    [
      'passed',
      { validation_passed: 1, validation_confidence: 0.93 },
      { passed: true, text: 'Consistency check passed', confidence: '93%' },
    ],
    [
      'issues',
      { validation_passed: 2, validation_issues: ['hair colour', 'scar'], validation_confidence: 0.4 },
      { passed: false, text: 'Consistency issues detected — hair colour; scar', confidence: '40%' },
    ],
    [
      'issues without a list or confidence',
      { validation_passed: -1 },
      { passed: false, text: 'Consistency issues detected', confidence: '' },
    ],
  ])('%s', (_name, c, line) => {
    expect(consistencyLine(c as Parameters<typeof consistencyLine>[0])).toEqual(line);
  });
});
