// What the shell and the canvas read about each mode. The composition root fills one
// record per mode and hands the whole registry over once, before the first render; the
// shell never imports the features whose components the records carry.
import type { ComponentType } from 'react';
import type * as client from '../api/client';
import type { ModeCategory, StudioMode } from '../api/types';
import type { IconProps } from '../chrome/icons';
import { humanizeKey, ownEntry } from '../format/labels';
import { queueStatusText } from '../format/jobVocabulary';

export interface CollapsedStripProps {
  /** Opens the panel again (stores the new state). */
  expand: () => void;
}

/** The server calls that free a mode's models. */
export type UnloadCall = Extract<keyof typeof client, `unload${string}`>;

/** A label that may read the job's own fields (the sound studio's lip sync). */
export type JobLabel = string | ((job: { style?: string | null }) => string);

export interface JobLabels {
  /** The generation card's tag. */
  tag: JobLabel;
  /** The gallery detail's "Mode" row. */
  gallery: JobLabel;
  /** The info panel's "Mode" row. */
  info: JobLabel;
  /** The "<kind> generation complete" toast. */
  completion: JobLabel;
  /** The canvas's wording of a running job's status, where a kind of job words it its own way. */
  status?: (job: { style?: string | null }, status: string) => string | undefined;
  /** The gallery's category filter; absent: the mode is not offered there. */
  filter?: string;
  /** Job modes of the server that belong to this mode and read differently. */
  subJobs?: Readonly<Record<string, Partial<Omit<JobLabels, 'filter' | 'subJobs' | 'status'>>>>;
}

export type DropKind = 'video' | 'image';

export interface DropRule {
  accepts: readonly DropKind[];
  /** The toast for any other file. */
  reject: string;
  /** The empty canvas's line under its title. */
  subtitle: string;
  /** The overlay's text while a file is dragged over the canvas. */
  hint: string;
  /** Hands the uploaded file to the mode: its name and the server path jobs take. */
  uploaded(filename: string, kind: DropKind, path: string): void;
}

/** A view whose code is fetched on first use: `loaded` is null until `load` has brought it. */
export interface LazyModeView {
  load(): Promise<ComponentType>;
  loaded(): ComponentType | null;
}

/** A mode's canvas or panel. */
export type ModeViewSource = ComponentType | LazyModeView;

export const isLazyView = (view: ModeViewSource): view is LazyModeView => typeof view === 'object' && 'load' in view;

export interface ModeConfig {
  category: ModeCategory;
  /** The header's title, also the landing card's label. */
  titleKey: string;
  /** On the rail and the landing page, in its category's group; absent: reached otherwise. */
  entry?: {
    icon: ComponentType<IconProps>;
    descriptionKey: string;
    /** The rail's shorter label, where it differs from the title. */
    railLabelKey?: string;
  };
  canvas: ModeViewSource;
  /** Absent: the canvas takes the width, no right panel. */
  panel?: ModeViewSource;
  /** What the collapsed panel shows below its expand button. */
  collapsedStrip?: ComponentType<CollapsedStripProps>;
  /** Called when the user leaves the mode through the rail. */
  unloadsOnLeave: readonly UnloadCall[];
  /** Files the canvas takes by drag and drop. */
  drop?: DropRule;
  /** Null for a mode that runs no jobs of its own. */
  labels: JobLabels | null;
}

export type ModeRegistry = Readonly<Record<StudioMode, ModeConfig>>;

let provided: ModeRegistry | null = null;

export function provideModes(registry: ModeRegistry): void {
  provided = registry;
}

export function studioModes(): ModeRegistry {
  if (!provided) throw new Error('The mode registry was not provided before use');
  return provided;
}

export const modeConfig = (mode: StudioMode, modes: ModeRegistry = studioModes()): ModeConfig => ownEntry(modes, mode) ?? modes.image;

const ignore = () => undefined;

/** Starts fetching a mode's views, so the click that opens it does not wait for the render to ask. */
export function preloadModeViews(mode: StudioMode, modes?: ModeRegistry): void {
  const { canvas, panel } = modeConfig(mode, modes);
  for (const view of [canvas, panel]) if (view && isLazyView(view)) view.load().catch(ignore);
}

export const hasRightPanel = (mode: StudioMode, modes?: ModeRegistry) => Boolean(modeConfig(mode, modes).panel);

export const CATEGORY_ORDER: readonly ModeCategory[] = ['make', 'refine', 'produce'];

export interface ModeEntry {
  mode: StudioMode;
  config: ModeConfig;
  entry: NonNullable<ModeConfig['entry']>;
}

/** The rail's and the landing page's groups, by category, each in the registry's order. */
export function entryGroups(modes: ModeRegistry = studioModes()): { category: ModeCategory; entries: ModeEntry[] }[] {
  const all = (Object.entries(modes) as [StudioMode, ModeConfig][]).flatMap(([mode, config]) =>
    config.entry ? [{ mode, config, entry: config.entry }] : [],
  );
  return CATEGORY_ORDER.map((category) => ({ category, entries: all.filter((e) => e.config.category === category) }));
}

export type JobLabelKind = Exclude<keyof JobLabels, 'filter' | 'subJobs' | 'status'>;

/**
 * A job's label by the server's mode name. A mode without labels reads as an image job,
 * except on its tag, which names the mode.
 */
export function jobLabel(job: { mode?: string; style?: string | null }, kind: JobLabelKind, modes: ModeRegistry = studioModes()): string {
  const mode = job.mode ?? '';
  let labels: Partial<JobLabels> | undefined = ownEntry(modes, mode)?.labels ?? undefined;
  if (!labels) {
    const parent = Object.values(modes).find((config) => config.labels?.subJobs && ownEntry(config.labels.subJobs, mode));
    if (parent?.labels) labels = { ...parent.labels, ...ownEntry(parent.labels.subJobs!, mode) };
  }
  const label = labels?.[kind] ?? (kind === 'tag' ? humanizeKey(mode) : modes.image.labels?.[kind]) ?? '';
  return typeof label === 'function' ? label(job) : label;
}

/** The canvas's wording of a job's status: its mode's own, else the shared table's. */
export function jobStatusText(job: { mode?: string; status: string; style?: string | null }, modes: ModeRegistry = studioModes()): string {
  const own = ownEntry(modes, job.mode ?? '')?.labels?.status?.(job, job.status);
  return own ?? queueStatusText(job.status);
}

/** Modes offered by the gallery's category filter, in the registry's order. */
export function filterCategories(modes: ModeRegistry = studioModes()): { value: string; label: string }[] {
  return (Object.entries(modes) as [StudioMode, ModeConfig][]).flatMap(([mode, config]) =>
    config.labels?.filter ? [{ value: mode, label: config.labels.filter }] : [],
  );
}
