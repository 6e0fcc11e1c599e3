// Synopsis list rules: the chosen synopsis follows its id through a new list, a reroll or an
// edit, and the stored choice is saved whenever it changes; which library characters a
// synopsis names, and which it names that the library lacks.
import type { Character, WizardEntry } from '../../characters';
import type { ProjectFields, Synopsis } from './records';

export interface SynopsisUpdate {
  synopses: Synopsis[];
  selectedSynopsis: Synopsis | null;
  /** What to store on the project; null when nothing stored changed. */
  save: ProjectFields | null;
}

const isSelected = (selected: Synopsis | null, s: Synopsis | undefined) => !!selected && !!s && s.id === selected.id;

/** After "Regenerate All": the synopsis of the same id in the new list, or no choice. */
export function regenerated(list: Synopsis[], selected: Synopsis | null): SynopsisUpdate {
  const next = selected ? (list.find((s) => s.id === selected.id) ?? null) : null;
  return { synopses: list, selectedSynopsis: next, save: next === selected ? null : { selected_synopsis: next } };
}

function replaceAt(list: Synopsis[], index: number, synopsis: Synopsis, selected: Synopsis | null): SynopsisUpdate {
  const synopses = list.map((s, i) => (i === index ? synopsis : s));
  if (!isSelected(selected, list[index])) return { synopses, selectedSynopsis: selected, save: { synopses } };
  return { synopses, selectedSynopsis: synopsis, save: { synopses, selected_synopsis: synopsis } };
}

/** A reroll of card `index`: the first answered synopsis takes its place under the old id. */
export function rerolled(list: Synopsis[], index: number, answer: Synopsis[], selected: Synopsis | null): SynopsisUpdate | null {
  if (!answer.length || index < 0 || index >= list.length) return null;
  return replaceAt(list, index, { ...answer[0], id: list[index].id }, selected);
}

/** An edit merged into card `index`; fields the page does not know stay as they were. */
export function edited(list: Synopsis[], index: number, fields: Partial<Synopsis>, selected: Synopsis | null): SynopsisUpdate | null {
  if (index < 0 || index >= list.length) return null;
  return replaceAt(list, index, { ...list[index], ...fields, id: list[index].id }, selected);
}

/** Name and description of the chosen library characters, in the order they were chosen. */
export function characterInfo(selectedIds: Iterable<string>, characters: readonly Character[], skipCharacters: boolean) {
  if (skipCharacters) return [];
  const byId = new Map(characters.map((c) => [c.character_id, c]));
  return [...selectedIds].flatMap((id) => {
    const c = byId.get(id);
    return c ? [{ name: c.name, description: c.description }] : [];
  });
}

export interface SynopsisCast {
  /** The selection with the library characters the synopsis names added. */
  selection: Set<string>;
  /** The characters it names that the library lacks, once each, in synopsis order. */
  missing: WizardEntry[];
}

/** Names are matched case-insensitively; plain-string entries take no part. */
export function synopsisCast(synopsis: Synopsis | null, characters: readonly Character[], selection: Iterable<string>): SynopsisCast {
  const out: SynopsisCast = { selection: new Set(selection), missing: [] };
  const byName = new Map(characters.map((c) => [c.name.toLowerCase(), c.character_id]));
  const queued = new Set<string>();
  for (const entry of synopsis?.characters ?? []) {
    if (!entry || typeof entry !== 'object' || typeof entry.name !== 'string' || !entry.name) continue;
    const name = entry.name.toLowerCase();
    const id = byName.get(name);
    if (id) out.selection.add(id);
    else if (!queued.has(name)) {
      queued.add(name);
      out.missing.push({ name: entry.name, visual_description: entry.visual_description ?? '' });
    }
  }
  return out;
}
