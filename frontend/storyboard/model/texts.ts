// How storyboard records read on screen: synopsis fields, project cards, stage and status
// labels, shot progress and the image-run button.
import { humanizeKey, ownEntry } from '../../shell/format';
import type { StoryboardProject, StoryboardShot, StoryboardStage } from './records';

export const STAGE_LABELS: Readonly<Record<Exclude<StoryboardStage, 'project-list'>, string>> = {
  concept: 'Concept',
  duration: 'Duration',
  synopses: 'Synopsis',
  style: 'Style',
  characters: 'Characters',
  breakdown: 'Breakdown',
  storyboard: 'Storyboard',
  'motion-prompts': 'Motion',
  'video-generation': 'Generating',
  'final-review': 'Review',
};

const PROJECT_STATUS_LABELS: Readonly<Record<string, string>> = {
  concept: 'Concept',
  synopses: 'Synopses',
  style: 'Style Picked',
  'prompts-ready': 'Prompts Ready',
  'images-done': 'Images Done',
  complete: 'Complete',
};

export const projectStatusLabel = (status: string) => ownEntry(PROJECT_STATUS_LABELS, status) ?? humanizeKey(status);

const TITLE_FROM_CONCEPT = 60;

/**
 * The card title: the name, else the start of the concept, else "Untitled". A concept longer
 * than the title is cut after its last whole word that fits and ends in an ellipsis.
 */
export function projectTitle(p: Pick<StoryboardProject, 'name' | 'concept'>): string {
  if (p.name) return p.name;
  const concept = (p.concept ?? '').trim();
  if (!concept) return 'Untitled';
  if (concept.length <= TITLE_FROM_CONCEPT) return concept;
  const start = concept.slice(0, TITLE_FROM_CONCEPT);
  // A word running on past the cut is left out, unless it is the only one.
  const words = /\s/.test(concept[TITLE_FROM_CONCEPT]) ? start : start.replace(/\s+\S*$/, '');
  return `${(words || start).replace(/[\s.,;:!?-]+$/, '')}…`;
}

/** Short month and day ("Mar 4"), or empty text for a date that does not read. */
export function projectDate(text: string | null | undefined, locale?: string): string {
  if (!text) return '';
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleDateString(locale, { month: 'short', day: 'numeric' });
}

const isPlainObject = (v: unknown): v is Record<string, unknown> => {
  if (typeof v !== 'object' || v === null) return false;
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
};

const fieldName = (key: string) => {
  const spaced = key.replace(/_/g, ' ');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
};

/** A synopsis field as text, whatever JSON the server put there. */
export function valueToText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value === null || value === undefined) return '';
  if (Array.isArray(value)) return value.map(valueToText).join('. ');
  if (isPlainObject(value)) {
    return Object.entries(value)
      .map(([k, v]) => `${fieldName(k)}: ${typeof v === 'string' ? v : JSON.stringify(v)}`)
      .join('. ');
  }
  return String(value);
}

/** Key moments typed one per line; blank lines are no moments. */
export const keyMomentsFromText = (text: string) => text.split(/\r?\n/).filter((line) => line.trim() !== '');

/** Whole percent of a step count; a total of 0 counts as 1. */
export const stepPercent = (step: number, totalSteps: number) => Math.round((step / Math.max(totalSteps, 1)) * 100);

/**
 * The image-run button. While a run goes, the count is of the shots whose job is done, so a
 * run over shots that already have pictures starts from 0.
 */
export function imageRunLabel(shots: readonly StoryboardShot[], generating: boolean, generatingShots: ReadonlySet<number>) {
  const n = shots.length;
  if (generating) {
    const done = shots.filter((s) => !generatingShots.has(s.shot_number)).length;
    return `Generating ${done}/${n}...`;
  }
  return n > 0 && shots.every((s) => !!s.image_url) ? 'Regenerate All Images' : 'Generate All Images';
}

export const motionPromptCount = (shots: readonly StoryboardShot[]) => shots.filter((s) => !!s.motion_prompt).length;

/** "1 shot", "2 shots": a count with its noun, plural unless it is one. */
export const countOf = (n: number, noun: string) => `${n} ${noun}${n === 1 ? '' : 's'}`;
