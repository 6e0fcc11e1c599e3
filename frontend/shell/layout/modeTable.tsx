// The one table that places each mode's canvas and right panel. A subsystem that lands
// replaces its placeholder line below by an import of its component, and nothing else.
// Import components directly (no lazy import): the build must stay one script.
import type { ComponentType } from 'react';
import type { StudioMode } from '../api/types';
import { GalleryView, OutputCanvas } from '../../canvas';
import { AnimatePanel, ImaginePanel } from '../../composers';
import { placeholderFor } from './ModePlaceholder';
import { SettingsDialogPlaceholder } from './SettingsDialogPlaceholder';

// Canvases
const StoryboardView = placeholderFor('StoryboardView');
const CharacterLibrary = placeholderFor('CharacterLibrary');
const EditorWorkspace = placeholderFor('EditorWorkspace');
const RetouchCanvas = placeholderFor('RetouchCanvas');
const StylesView = placeholderFor('StylesView');

// Right panels
const RetexturePanel = placeholderFor('RetexturePanel');
const RetouchPanel = placeholderFor('RetouchPanel');
const SoundPanel = placeholderFor('SoundPanel');
const EnhancePanel = placeholderFor('EnhancePanel');

export interface CollapsedStripProps {
  /** Opens the panel again (stores the new state). */
  expand: () => void;
}

export interface ModePlacement {
  canvas: ComponentType;
  /** Absent for the full-width modes and the editor. */
  panel?: ComponentType;
  /** What the collapsed panel shows below its expand button (the retouch tools). */
  collapsedStrip?: ComponentType<CollapsedStripProps>;
}

export const MODE_TABLE: Record<StudioMode, ModePlacement> = {
  image: { canvas: OutputCanvas, panel: ImaginePanel },
  video: { canvas: OutputCanvas, panel: AnimatePanel },
  velunt: { canvas: OutputCanvas, panel: RetexturePanel },
  brisquel: { canvas: RetouchCanvas, panel: RetouchPanel },
  harnoval: { canvas: OutputCanvas, panel: SoundPanel },
  quimbel: { canvas: OutputCanvas, panel: EnhancePanel },
  orbek: { canvas: StoryboardView },
  styles: { canvas: StylesView },
  characters: { canvas: CharacterLibrary },
  gallery: { canvas: GalleryView },
  fiskarel: { canvas: EditorWorkspace },
};

/** Dialogs the shell mounts once, above the grid. */
export const SHELL_DIALOGS: { settings: ComponentType } = {
  settings: SettingsDialogPlaceholder,
};
