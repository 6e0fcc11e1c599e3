// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { instructionButton, instructionPlaceholder, type InstructionState } from './instruction';

const state = (over: Partial<InstructionState>): InstructionState => ({
  hasImage: true,
  referenceCount: 0,
  instruction: 'make it rain',
  isEditing: false,
  submittingMultiRef: false,
  ...over,
});

describe('instruction button', () => {
  it.each([
    ['an image and an instruction edit', {}, { action: 'edit', label: 'Edit', enabled: true }],
    ['an instruction of spaces does not', { instruction: '   ' }, { action: 'edit', label: 'Edit', enabled: false }],
    ['no image, no edit', { hasImage: false }, { action: 'edit', label: 'Edit', enabled: false }],
    ['while editing', { isEditing: true }, { action: 'edit', label: 'Editing…', enabled: false }],
    [
      'references and an image apply without text',
      { referenceCount: 2, instruction: '' },
      { action: 'multiRef', label: 'Apply', enabled: true },
    ],
    [
      'references, no image, no text: nothing',
      { referenceCount: 1, hasImage: false, instruction: ' ' },
      { action: 'multiRef', label: 'Apply', enabled: false },
    ],
    [
      'references, no image, a text: generate',
      { referenceCount: 1, hasImage: false },
      { action: 'multiRef', label: 'Apply', enabled: true },
    ],
    [
      'while a multi-reference request runs',
      { referenceCount: 1, submittingMultiRef: true },
      { action: 'multiRef', label: 'Applying…', enabled: false },
    ],
  ])('%s', (_name, over, button) => {
    expect(instructionButton(state(over))).toEqual(button);
  });

  it.each([
    [0, true, 'What will you edit? (@ to tag characters)'],
    [2, true, 'Apply style of references to canvas...'],
    [2, false, 'Describe what to generate from references...'],
  ])('%d references, image %s: "%s"', (count, image, text) => {
    expect(instructionPlaceholder(count, image)).toBe(text);
  });
});
