import { describe, expect, it } from 'vitest';
import {
  NO_PENDING_SAVES,
  nextDueAt,
  renumberPending,
  scheduleSave,
  takeBefore,
  takeDue,
  type FlushReason,
  type PendingSaves,
  type SaveKind,
  type TextSave,
} from './pendingSaves';
import { deleteNumbering, reorderNumbering } from './shotList';

type Step = ['type', number, SaveKind, string, number | null, string] | ['tick', number] | ['before', FlushReason, string | null];

/** Plays the steps as the store would and lists what is sent, as "project/kind/shot: text". */
function play(steps: Step[]): string[] {
  let pending: PendingSaves = NO_PENDING_SAVES;
  const sent: string[] = [];
  const send = (list: TextSave[]) => sent.push(...list.map((s) => `${s.projectId}/${s.kind}/${s.shotNumber ?? '-'}: ${s.text}`));
  for (const step of steps) {
    if (step[0] === 'type') {
      const [, at, kind, projectId, shotNumber, text] = step;
      pending = scheduleSave(pending, { kind, projectId, shotNumber, text }, at);
    } else if (step[0] === 'tick') {
      const due = takeDue(pending, step[1]);
      pending = due.pending;
      send(due.send);
    } else {
      const flushed = takeBefore(pending, step[1], step[2]);
      pending = flushed.pending;
      send(flushed.send);
      sent.push(`${step[1]}`);
    }
  }
  return sent;
}

describe('debounced text saves', () => {
  it.each<[string, Step[], string[]]>([
    [
      'a burst of typing sends the last text once, 2 s after the last key',
      [
        ['type', 0, 'concept', 'p1', null, 'A'],
        ['type', 1500, 'concept', 'p1', null, 'A fox'],
        ['tick', 3499],
        ['tick', 3500],
        ['tick', 9000],
      ],
      ['p1/concept/-: A fox'],
    ],
    [
      'two shots typed within 2 s each keep their own save',
      [
        ['type', 0, 'prompt', 'p1', 2, 'rain'],
        ['type', 500, 'prompt', 'p1', 5, 'sun'],
        ['tick', 2500],
      ],
      ['p1/prompt/2: rain', 'p1/prompt/5: sun'],
    ],
    [
      'image and motion prompt of one shot are separate fields',
      [
        ['type', 0, 'prompt', 'p1', 3, 'still'],
        ['type', 0, 'motion', 'p1', 3, 'pan left'],
        ['tick', 2000],
      ],
      ['p1/prompt/3: still', 'p1/motion/3: pan left'],
    ],
    [
      'a reorder sends the waiting prompt under its old number first',
      [
        ['type', 0, 'prompt', 'p1', 3, 'rain'],
        ['before', 'reorder', 'p1'],
        ['tick', 5000],
      ],
      ['p1/prompt/3: rain', 'reorder'],
    ],
    [
      'an insert and a delete do the same',
      [
        ['type', 0, 'motion', 'p1', 4, 'dolly'],
        ['before', 'insert', 'p1'],
        ['type', 100, 'prompt', 'p1', 1, 'fog'],
        ['before', 'delete', 'p1'],
      ],
      ['p1/motion/4: dolly', 'insert', 'p1/prompt/1: fog', 'delete'],
    ],
    [
      'a refetch sends the concept too',
      [
        ['type', 0, 'concept', 'p1', null, 'c'],
        ['type', 0, 'prompt', 'p1', 1, 'x'],
        ['before', 'refetch', 'p1'],
      ],
      ['p1/concept/-: c', 'p1/prompt/1: x', 'refetch'],
    ],
    [
      'a reorder in one project leaves the saves of another waiting',
      [
        ['type', 0, 'prompt', 'p2', 1, 'other'],
        ['type', 0, 'prompt', 'p1', 1, 'mine'],
        ['before', 'reorder', 'p1'],
        ['tick', 2000],
      ],
      ['p1/prompt/1: mine', 'reorder', 'p2/prompt/1: other'],
    ],
    [
      'switching projects sends every save to the project it was typed in',
      [
        ['type', 0, 'prompt', 'p1', 3, 'first'],
        ['before', 'switch', 'p2'],
        ['type', 100, 'prompt', 'p2', 3, 'second'],
        ['tick', 2100],
      ],
      ['p1/prompt/3: first', 'switch', 'p2/prompt/3: second'],
    ],
    ['with nothing waiting a flush sends nothing', [['before', 'delete', 'p1']], ['delete']],
  ])('%s', (_name, steps, sent) => {
    expect(play(steps)).toEqual(sent);
  });

  it('tells when the timer should fire next', () => {
    let pending = scheduleSave(NO_PENDING_SAVES, { kind: 'prompt', projectId: 'p1', shotNumber: 1, text: 'a' }, 1000);
    pending = scheduleSave(pending, { kind: 'prompt', projectId: 'p1', shotNumber: 2, text: 'b' }, 500);
    expect(nextDueAt(pending)).toBe(2500);
    expect(nextDueAt(takeDue(pending, 3000).pending)).toBeNull();
  });
});

describe('saves scheduled while a renumbering was on its way', () => {
  const typed = (shotNumber: number, text: string, projectId = 'p1'): TextSave => ({ kind: 'prompt', projectId, shotNumber, text });
  const waiting = (pending: PendingSaves) => [...pending.values()].map((s) => `${s.projectId}/${s.shotNumber}: ${s.text}`).sort();

  it('follow their shots and drop the deleted one', () => {
    let pending = scheduleSave(NO_PENDING_SAVES, typed(1, 'A'), 0);
    pending = scheduleSave(pending, typed(3, 'C'), 0);
    pending = scheduleSave(pending, typed(3, 'other project', 'p2'), 0);
    expect(waiting(renumberPending(pending, 'p1', reorderNumbering(4, 3, 0)))).toEqual(['p1/1: C', 'p1/2: A', 'p2/3: other project']);
    expect(waiting(renumberPending(pending, 'p1', deleteNumbering(1)))).toEqual(['p1/2: C', 'p2/3: other project']);
  });

  it('keep their due time', () => {
    const pending = renumberPending(scheduleSave(NO_PENDING_SAVES, typed(2, 'B'), 700), 'p1', reorderNumbering(2, 2, 0));
    expect(nextDueAt(pending)).toBe(2700);
  });
});
