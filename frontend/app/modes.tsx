// One record per mode: everything the shell, the canvas and the labels know about it.
// Each mode's views load through lazyView, in a chunk of their own.
import { lazy, Suspense } from 'react';
import {
  AnimateIcon,
  CharactersIcon,
  EnhanceIcon,
  GalleryIcon,
  ImagineIcon,
  RetextureIcon,
  RetouchIcon,
  SoundIcon,
  StoryboardIcon,
  StylesIcon,
} from '../shell/chrome/icons';
import { shownName } from '../shell/api/uploadNames';
import { showToast } from '../shell/feedback';
import { ownEntry } from '../shell/format';
import type { CollapsedStripProps, ModeRegistry } from '../shell/layout/modeConfig';
import { useUiStore } from '../shell/stores';
// The drop's hand-over is a small store, kept out of the panel's chunk.
import { dropIntoRetexture } from '../panels/retexture/retextureInbox';
import { lazyView } from '../shell/layout/lazyView';

// Each view is a chunk of its own, so the first script holds the shell and the landing page.
const OutputCanvas = lazyView(() => import('../canvas/views/OutputCanvas'), 'OutputCanvas');
const GalleryView = lazyView(() => import('../canvas/gallery/GalleryView'), 'GalleryView');
const ImaginePanel = lazyView(() => import('../composers/imagine/ImaginePanel'), 'ImaginePanel');
const AnimatePanel = lazyView(() => import('../composers/animate/AnimatePanel'), 'AnimatePanel');
const RetexturePanel = lazyView(() => import('../panels/retexture/RetexturePanel'), 'RetexturePanel');
const SoundPanel = lazyView(() => import('../panels/sound/SoundPanel'), 'SoundPanel');
const EnhancePanel = lazyView(() => import('../panels/enhance/EnhancePanel'), 'EnhancePanel');
const StylesView = lazyView(() => import('../settings'), 'StylesView');
const EditorWorkspace = lazyView(() => import('../editor/workspace/EditorWorkspace'), 'EditorWorkspace');
const StoryboardView = lazyView(() => import('../storyboard/views/StoryboardView'), 'StoryboardView');
const CharacterLibrary = lazyView(() => import('../characters/views/CharacterLibrary'), 'CharacterLibrary');
const RetouchCanvas = lazyView(() => import('../retouch/views/RetouchCanvas'), 'RetouchCanvas');
const RetouchPanel = lazyView(() => import('../retouch/views/RetouchPanel'), 'RetouchPanel');
const LazyRetouchStrip = lazy(async () => ({ default: (await import('../retouch/views/ToolBar')).RetouchToolStrip }));
// The collapsed strip sits outside the views' loading frame, so it waits in its own.
const RetouchToolStrip = (props: CollapsedStripProps) => (
  <Suspense fallback={null}>
    <LazyRetouchStrip {...props} />
  </Suspense>
);

const isLipSync = (job: { style?: string | null }) => job.style === 'Quality' || job.style === 'Fast';

/** A voice or a video's sound runs through the sound statuses too; the shared table words them for music. */
const SOUND_JOB_STATUSES: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  Voice: { audio_loading: 'Loading voice model...', audio_generating: 'Generating voice...' },
  Foley: { audio_loading: 'Loading audio model...', audio_generating: 'Generating audio...' },
};
const soundJobStatus = (job: { style?: string | null }, status: string) =>
  ownEntry(ownEntry(SOUND_JOB_STATUSES, job.style ?? '') ?? {}, status);

export const MODES: ModeRegistry = {
  image: {
    category: 'make',
    titleKey: 'nav.imagine',
    entry: { icon: ImagineIcon, descriptionKey: 'landing.card.imagine.desc' },
    canvas: OutputCanvas,
    panel: ImaginePanel,
    unloadsOnLeave: [],
    labels: { tag: 'Image', gallery: 'Image Gen', info: 'Image', completion: 'Image', filter: 'Imagine' },
  },
  video: {
    category: 'make',
    titleKey: 'nav.animate',
    entry: { icon: AnimateIcon, descriptionKey: 'landing.card.animate.desc' },
    canvas: OutputCanvas,
    panel: AnimatePanel,
    unloadsOnLeave: [],
    labels: { tag: 'Video', gallery: 'Video Gen', info: 'Video (I2V)', completion: 'Video', filter: 'Animate' },
  },
  velunt: {
    category: 'make',
    titleKey: 'nav.retexture',
    entry: { icon: RetextureIcon, descriptionKey: 'landing.card.retexture.desc' },
    canvas: OutputCanvas,
    panel: RetexturePanel,
    unloadsOnLeave: [],
    drop: {
      accepts: ['video'],
      reject: 'Retexture requires a video file',
      subtitle: 'Compose a prompt or drop a video here',
      hint: 'Drop video here',
      uploaded: (name, _kind, path) => {
        dropIntoRetexture({ path, name });
        showToast(`Video uploaded: ${shownName(name)}`, 'success');
      },
    },
    labels: {
      tag: 'Retexture',
      gallery: 'Retexture',
      info: 'Retexture',
      completion: 'Retexture',
      filter: 'Retexture',
      subJobs: { lofte_edit: { tag: 'Edit', gallery: 'Contextual Edit', info: 'Contextual Edit', completion: 'Video edit' } },
    },
  },
  brisquel: {
    category: 'refine',
    titleKey: 'nav.retouch',
    entry: { icon: RetouchIcon, descriptionKey: 'landing.card.retouch.desc' },
    canvas: RetouchCanvas,
    panel: RetouchPanel,
    collapsedStrip: RetouchToolStrip,
    unloadsOnLeave: ['unloadBrisquel', 'unloadSmartSelect'],
    labels: { tag: 'Edit', gallery: 'Retouch', info: 'Image', completion: 'Image', filter: 'Retouch' },
  },
  harnoval: {
    category: 'refine',
    titleKey: 'context.soundStudio',
    entry: { icon: SoundIcon, descriptionKey: 'landing.card.sound.desc', railLabelKey: 'nav.sound' },
    canvas: OutputCanvas,
    panel: SoundPanel,
    unloadsOnLeave: ['unloadHarnoval'],
    labels: {
      tag: 'Audio',
      gallery: (job) => (isLipSync(job) ? 'Lip Sync' : 'Music Gen'),
      info: 'Image',
      completion: (job) => (isLipSync(job) ? 'Lip sync' : 'Audio'),
      status: soundJobStatus,
      filter: 'Sound Studio',
    },
  },
  quimbel: {
    category: 'refine',
    titleKey: 'nav.enhance',
    entry: { icon: EnhanceIcon, descriptionKey: 'landing.card.enhance.desc' },
    canvas: OutputCanvas,
    panel: EnhancePanel,
    unloadsOnLeave: ['unloadQuimbel', 'unloadRtxSr', 'unloadRife'],
    drop: {
      accepts: ['video', 'image'],
      reject: 'Drop an image or video file',
      subtitle: 'Compose a prompt or drop a file here',
      hint: 'Drop image or video here',
      uploaded: (name, kind) => {
        useUiStore.getState().setQuimbelSourceFilename(name);
        showToast(`${kind === 'video' ? 'Video' : 'Image'} loaded: ${shownName(name)}`, 'success');
      },
    },
    labels: {
      tag: 'Enhance',
      gallery: 'Enhance',
      info: 'Image',
      completion: 'Video enhance',
      filter: 'Enhance',
      subJobs: {
        quimbel_upscale: { tag: 'Upscale', gallery: 'Upscale', completion: 'Video upscale' },
        quimbel_interp: { tag: 'Interpolate', gallery: 'Interpolate', completion: 'Frame interpolation' },
      },
    },
  },
  orbek: {
    category: 'produce',
    titleKey: 'nav.storyboard',
    entry: { icon: StoryboardIcon, descriptionKey: 'landing.card.storyboard.desc' },
    canvas: StoryboardView,
    unloadsOnLeave: [],
    labels: null,
  },
  styles: {
    category: 'produce',
    titleKey: 'nav.styles',
    entry: { icon: StylesIcon, descriptionKey: 'landing.card.styles.desc' },
    canvas: StylesView,
    unloadsOnLeave: [],
    labels: null,
  },
  characters: {
    category: 'produce',
    titleKey: 'nav.characters',
    entry: { icon: CharactersIcon, descriptionKey: 'landing.card.characters.desc' },
    canvas: CharacterLibrary,
    unloadsOnLeave: [],
    labels: null,
  },
  gallery: {
    category: 'produce',
    titleKey: 'nav.gallery',
    entry: { icon: GalleryIcon, descriptionKey: 'landing.card.gallery.desc' },
    canvas: GalleryView,
    unloadsOnLeave: [],
    labels: null,
  },
  // Not on the rail or the landing page: the header's editor button opens it.
  fiskarel: {
    category: 'produce',
    titleKey: 'nav.editor',
    canvas: EditorWorkspace,
    unloadsOnLeave: [],
    labels: null,
  },
};
