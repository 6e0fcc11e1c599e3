// Prompt chips shared by the Imagine and Animate builders: kinds, default lists,
// id counters and the joins that turn chips into prompt text.

export interface PromptBlock {
  id: string;
  type: string;
  value: string;
}

export interface BlockKind {
  key: string;
  label: string;
  placeholder: string;
}

export const imagineBlockKinds: readonly BlockKind[] = [
  { key: 'style', label: 'Style', placeholder: 'cinematic, anime, oil painting...' },
  { key: 'camera', label: 'Camera', placeholder: 'close-up, wide shot, low angle...' },
  { key: 'subject', label: 'Subject', placeholder: 'a woman in her 30s, a cat, a city...' },
  { key: 'action', label: 'Action', placeholder: 'walking, reaching, turning head...' },
  { key: 'setting', label: 'Setting', placeholder: 'Parisian cafe, forest, rooftop...' },
  { key: 'lighting', label: 'Lighting', placeholder: 'golden hour, neon glow, soft rim...' },
  { key: 'mood', label: 'Mood', placeholder: 'melancholic, energetic, serene...' },
  { key: 'modifiers', label: 'Modifiers', placeholder: 'shallow depth of field, film grain...' },
];

export const animateBlockKinds: readonly BlockKind[] = [
  { key: 'shot', label: 'Shot', placeholder: 'cinematic wide shot, medium close-up...' },
  { key: 'scene', label: 'Scene', placeholder: 'lighting, colors, textures, atmosphere...' },
  { key: 'action', label: 'Action', placeholder: 'walks steadily, turns head, reaches for...' },
  { key: 'character', label: 'Character', placeholder: 'age, clothing, hair, posture, gesture...' },
  { key: 'camera', label: 'Camera', placeholder: 'slow dolly in, tracking shot, static...' },
  { key: 'audio', label: 'Audio', placeholder: 'ambient rain, footsteps, dialogue...' },
];

function defaultBlocks(kinds: readonly BlockKind[]): PromptBlock[] {
  return kinds.map((k) => ({ id: k.key, type: k.key, value: '' }));
}

export function defaultImagineBlocks(): PromptBlock[] {
  return defaultBlocks(imagineBlockKinds);
}

export function defaultAnimateBlocks(): PromptBlock[] {
  return defaultBlocks(animateBlockKinds);
}

// Page-lifetime counters: ids stay unique across resets of a list.
let imagineCounter = 0;
let animateCounter = 0;

export function newImagineBlockId(): string {
  imagineCounter += 1;
  return `ib_${imagineCounter}`;
}

export function newAnimateBlockId(): string {
  animateCounter += 1;
  return `vb_${animateCounter}`;
}

/** A block whose id is a kind key is one of the permanent defaults. */
export function isPermanentBlock(block: PromptBlock, kinds: readonly BlockKind[]): boolean {
  return kinds.some((k) => k.key === block.id);
}

export function isDefaultStyleKey(key: string): boolean {
  return key === 'default' || key === 'klein_default' || key === '';
}

function joinValues(blocks: readonly PromptBlock[], separator: string): string {
  return blocks
    .map((b) => b.value.trim())
    .filter((v) => v !== '')
    .join(separator);
}

export function buildImaginePrompt(blocks: readonly PromptBlock[]): string {
  return joinValues(blocks, ', ');
}

export function buildAnimatePrompt(blocks: readonly PromptBlock[]): string {
  return joinValues(blocks, '. ');
}

/** Label per block: the kind's label, numbered among its kind when the kind repeats. */
export function blockLabels(blocks: readonly PromptBlock[], kinds: readonly BlockKind[]): string[] {
  const totals = new Map<string, number>();
  for (const b of blocks) totals.set(b.type, (totals.get(b.type) ?? 0) + 1);
  const seen = new Map<string, number>();
  return blocks.map((b) => {
    const label = kindLabel(b.type, kinds);
    const n = (seen.get(b.type) ?? 0) + 1;
    seen.set(b.type, n);
    return (totals.get(b.type) ?? 0) > 1 ? `${label} ${n}` : label;
  });
}

export function kindLabel(type: string, kinds: readonly BlockKind[]): string {
  return kinds.find((k) => k.key === type)?.label ?? type;
}

/** Title of a disabled block, or null when it is editable. */
export type DisabledRule = (block: PromptBlock) => string | null;

export function imagineDisabledRule(styleKey: string, cameraAngle: string): DisabledRule {
  return (block) => {
    if (block.type === 'style' && !isDefaultStyleKey(styleKey)) return 'Controlled by Style below';
    if (block.type === 'camera' && cameraAngle !== 'default') return 'Controlled by Camera below';
    return null;
  };
}

export function animateDisabledRule(cameraMovement: string): DisabledRule {
  return (block) => (block.type === 'camera' && cameraMovement !== '' ? 'Controlled by Camera Movement below' : null);
}

export function insertBlockAfter(blocks: readonly PromptBlock[], afterId: string, newBlock: PromptBlock): PromptBlock[] {
  const i = blocks.findIndex((b) => b.id === afterId);
  const out = blocks.slice();
  out.splice(i < 0 ? out.length : i + 1, 0, newBlock);
  return out;
}

export function setBlockValue(blocks: readonly PromptBlock[], id: string, value: string): PromptBlock[] {
  return blocks.map((b) => (b.id === id ? { ...b, value } : b));
}

export function removeBlock(blocks: readonly PromptBlock[], id: string): PromptBlock[] {
  return blocks.filter((b) => b.id !== id);
}

/** Writes text into the first block of a kind (the style sample's "Use"). */
export function setFirstOfKind(blocks: readonly PromptBlock[], type: string, value: string): PromptBlock[] {
  const first = blocks.find((b) => b.type === type);
  return first ? setBlockValue(blocks, first.id, value) : blocks.slice();
}
