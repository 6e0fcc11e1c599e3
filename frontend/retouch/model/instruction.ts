// The instruction field's button: which request it sends, its label and when it works.

export interface InstructionState {
  hasImage: boolean;
  referenceCount: number;
  instruction: string;
  isEditing: boolean;
  submittingMultiRef: boolean;
}

export interface InstructionButton {
  action: 'multiRef' | 'edit';
  label: string;
  enabled: boolean;
}

export function instructionButton(s: InstructionState): InstructionButton {
  const busy = s.isEditing || s.submittingMultiRef;
  const text = s.instruction.trim() !== '';
  const withReferences = s.referenceCount > 0;
  const label = busy ? (s.submittingMultiRef ? 'Applying…' : 'Editing…') : withReferences ? 'Apply' : 'Edit';
  return withReferences
    ? { action: 'multiRef', label, enabled: !busy && (s.hasImage || text) }
    : { action: 'edit', label, enabled: !busy && s.hasImage && text };
}

export function instructionPlaceholder(referenceCount: number, hasImage: boolean): string {
  if (referenceCount === 0) return 'What will you edit? (@ to tag characters)';
  return hasImage ? 'Apply style of references to canvas...' : 'Describe what to generate from references...';
}
