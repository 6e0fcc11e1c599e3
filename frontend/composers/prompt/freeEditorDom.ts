// DOM work of the free prompt editor: its text without pills, its pills, and the
// turning of a typed "@mention" into a pill at the caret.

export const PILL_ATTR = 'data-char-id';

export function isPill(node: Node): node is HTMLElement {
  return node.nodeType === Node.ELEMENT_NODE && (node as HTMLElement).hasAttribute(PILL_ATTR);
}

/** The text of the editor's direct children in order; pills count as nothing. */
export function editorText(root: HTMLElement): string {
  let text = '';
  root.childNodes.forEach((child) => {
    if (!isPill(child)) text += child.textContent ?? '';
  });
  return text;
}

export function pillIds(root: HTMLElement): string[] {
  return Array.from(root.querySelectorAll(`[${PILL_ATTR}]`)).map((el) => el.getAttribute(PILL_ATTR) ?? '');
}

/** Ids that occur fewer times in `after` than in `before`. */
export function removedIds(before: readonly string[], after: readonly string[]): string[] {
  const left = new Map<string, number>();
  for (const id of after) left.set(id, (left.get(id) ?? 0) + 1);
  const removed: string[] = [];
  for (const id of before) {
    const n = left.get(id) ?? 0;
    if (n > 0) left.set(id, n - 1);
    else removed.push(id);
  }
  return removed;
}

export interface PillCharacter {
  character_id: string;
  name: string;
}

export function createPill(doc: Document, c: PillCharacter, onRemove: (pill: HTMLElement) => void): HTMLElement {
  const pill = doc.createElement('span');
  pill.setAttribute(PILL_ATTR, c.character_id);
  pill.contentEditable = 'false';
  pill.className = 'ostrelo-pill';
  const name = doc.createElement('span');
  name.textContent = c.name;
  const remove = doc.createElement('button');
  remove.type = 'button';
  remove.tabIndex = -1;
  remove.textContent = '×';
  remove.setAttribute('aria-label', `Remove ${c.name}`);
  remove.addEventListener('mousedown', (e) => e.preventDefault());
  remove.addEventListener('click', (e) => {
    e.preventDefault();
    e.stopPropagation();
    onRemove(pill);
  });
  pill.append(name, remove);
  return pill;
}

/** The caret's text node and offset when the caret stands in text directly inside the editor. */
export function caretInText(root: HTMLElement, selection: Selection | null): { node: Text; offset: number } | null {
  if (!selection || selection.rangeCount === 0 || !selection.isCollapsed) return null;
  const node = selection.anchorNode;
  if (!node || node.nodeType !== Node.TEXT_NODE || node.parentNode !== root) return null;
  return { node: node as Text, offset: selection.anchorOffset };
}

/**
 * Replaces "@query" that ends at the caret by the pill and a space, and puts the
 * caret after that space.
 */
export function replaceMention(
  root: HTMLElement,
  at: { node: Text; offset: number },
  queryLength: number,
  pill: HTMLElement,
  selection: Selection | null,
): void {
  const doc = root.ownerDocument;
  const data = at.node.data;
  const before = doc.createTextNode(data.slice(0, at.offset - queryLength - 1));
  const after = doc.createTextNode(' ' + data.slice(at.offset));
  root.replaceChild(after, at.node);
  root.insertBefore(pill, after);
  root.insertBefore(before, pill);
  if (before.data === '') before.remove();
  placeCaret(selection, after, 1);
}

export function appendPill(root: HTMLElement, pill: HTMLElement): void {
  const doc = root.ownerDocument;
  root.append(doc.createTextNode(' '), pill, doc.createTextNode(' '));
}

export function placeCaret(selection: Selection | null, node: Node, offset: number): void {
  if (!selection) return;
  const range = node.ownerDocument!.createRange();
  range.setStart(node, offset);
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}
