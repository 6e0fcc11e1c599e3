import { describe, expect, it } from 'vitest';
import { copyDefaultTracks, defaultTitleStyle, makeTrack } from './defaults';
import { newTextClip, titlePresets } from './titlePresets';

const lowerThird = titlePresets.find((preset) => preset.id === 'lower-third')!;

describe('text clips from title presets', () => {
  it.each([
    ['the default tracks: V2', copyDefaultTracks(), 0],
    ['no V2: the first video track', [makeTrack('A1', 'audio'), makeTrack('V1', 'video')], 1],
    ['no video track: the first track', [makeTrack('A1', 'audio')], 0],
  ])('%s', (_name, tracks, trackIndex) => {
    expect(newTextClip(tracks, 12.3, lowerThird)).toMatchObject({
      trackIndex,
      startTime: 12.3,
      duration: 5,
      type: 'text',
      assetId: null,
      sourcePath: '',
    });
  });

  it("the preset's style lies over the default title style", () => {
    const style = newTextClip(copyDefaultTracks(), 0, lowerThird).textStyle!;
    expect(style).toEqual({
      ...defaultTitleStyle,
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
    });
  });
});
