// The title panel's presets, and the text clip a preset makes.
import { defaultTitleStyle, newClipValues } from './defaults';
import type { EditorClip, EditorTrack, TitleTextStyle } from './records';

export interface TitlePreset {
  id: string;
  name: string;
  category: string;
  style: Partial<TitleTextStyle>;
}

export const titlePresets: readonly TitlePreset[] = [
  {
    id: 'centered-title',
    name: 'Centered Title',
    category: 'titles',
    style: { text: 'Title', fontSize: 72, fontWeight: 'bold', positionX: 50, positionY: 50, textAlign: 'center' },
  },
  {
    id: 'big-bold',
    name: 'Big & Bold',
    category: 'titles',
    style: { text: 'HEADLINE', fontSize: 96, fontWeight: '900', positionX: 50, positionY: 45, textAlign: 'center', letterSpacing: 4 },
  },
  {
    id: 'subtitle-style',
    name: 'Subtitle',
    category: 'captions',
    style: {
      text: 'Subtitle text',
      fontSize: 36,
      fontWeight: 'normal',
      positionX: 50,
      positionY: 88,
      textAlign: 'center',
      backgroundColor: 'rgba(0,0,0,0.6)',
      padding: 8,
      borderRadius: 4,
    },
  },
  {
    id: 'lower-third',
    name: 'Lower Third',
    category: 'lower-thirds',
    style: {
      text: 'Name Here',
      fontSize: 32,
      fontWeight: '600',
      positionX: 10,
      positionY: 82,
      textAlign: 'left',
      backgroundColor: 'rgba(0,0,0,0.7)',
      padding: 12,
      borderRadius: 6,
      maxWidth: 40,
    },
  },
  {
    id: 'end-card',
    name: 'End Card',
    category: 'titles',
    style: {
      text: 'The End',
      fontSize: 80,
      fontWeight: 'bold',
      positionX: 50,
      positionY: 50,
      textAlign: 'center',
      letterSpacing: 8,
      opacity: 90,
    },
  },
];

/** Text clips go on "V2", else the first video track, else the first track. */
export function titleTrackIndex(tracks: readonly EditorTrack[]): number {
  const v2 = tracks.findIndex((track) => track.id === 'V2');
  if (v2 >= 0) return v2;
  const video = tracks.findIndex((track) => track.kind === 'video');
  return video >= 0 ? video : 0;
}

/** A five-second text clip at the playhead in the preset's style. */
export function newTextClip(tracks: readonly EditorTrack[], playhead: number, preset: TitlePreset): Omit<EditorClip, 'id'> {
  return {
    ...newClipValues(),
    assetId: null,
    sourcePath: '',
    type: 'text',
    trackIndex: titleTrackIndex(tracks),
    startTime: playhead,
    duration: 5,
    textStyle: { ...defaultTitleStyle, ...preset.style },
  };
}
