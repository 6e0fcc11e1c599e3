import type { ModeCategory, StudioMode } from '../api/types';

export const STUDIO_MODES: readonly StudioMode[] = [
  'image',
  'video',
  'velunt',
  'brisquel',
  'harnoval',
  'quimbel',
  'orbek',
  'styles',
  'characters',
  'gallery',
  'fiskarel',
];

const CATEGORY: Record<StudioMode, ModeCategory> = {
  image: 'make',
  video: 'make',
  velunt: 'make',
  brisquel: 'refine',
  harnoval: 'refine',
  quimbel: 'refine',
  orbek: 'produce',
  styles: 'produce',
  characters: 'produce',
  gallery: 'produce',
  fiskarel: 'produce',
};

export const modeCategory = (mode: StudioMode): ModeCategory => CATEGORY[mode] ?? 'produce';

/** Modes whose canvas takes the full width; with "fiskarel" these show no right panel. */
export const FULL_WIDTH_MODES: ReadonlySet<StudioMode> = new Set(['gallery', 'orbek', 'characters', 'styles']);

export const hasRightPanel = (mode: StudioMode) => !FULL_WIDTH_MODES.has(mode) && mode !== 'fiskarel';

/** The header's title by mode. */
export const MODE_TITLE_KEYS: Record<StudioMode, string> = {
  image: 'nav.imagine',
  video: 'nav.animate',
  velunt: 'nav.retexture',
  brisquel: 'nav.retouch',
  harnoval: 'context.soundStudio',
  quimbel: 'nav.enhance',
  orbek: 'nav.storyboard',
  fiskarel: 'nav.editor',
  styles: 'nav.styles',
  characters: 'nav.characters',
  gallery: 'nav.gallery',
};
