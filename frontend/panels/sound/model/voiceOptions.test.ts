import { describe, expect, it } from 'vitest';
import type { VoicePreset } from '../../../shell/api/types';
import { countryFlag, formatMinSec } from './soundOptions';
import { shownVoice, voiceOptionGroups } from './voiceOptions';

const preset = (id: string, language: string, country: string, gender: string): VoicePreset => ({
  id,
  name: id,
  language,
  country,
  gender,
  reference_audio_path: `voices/${id}.wav`,
});

describe('voice select', () => {
  it('groups presets by language in order of first appearance, then speakers, then saved voices', () => {
    const groups = voiceOptionGroups(
      [preset('ann', 'English', 'GB', 'F'), preset('gio', 'Italian', 'IT', 'M'), preset('nel', 'English', 'NL', 'X')],
      [
        { id: 'Ryan', name: 'Ryan', tag: 'calm' },
        { id: 'Aiden', name: 'Aiden' },
      ],
      [{ id: 'v1', name: 'Me', type: 'clone' }],
    );
    expect(groups).toEqual([
      {
        label: 'English',
        options: [
          { value: 'vp:ann', label: '🇬🇧 ann ♀' },
          { value: 'vp:nel', label: 'nel ♂' },
        ],
      },
      { label: 'Italian', options: [{ value: 'vp:gio', label: '🇮🇹 gio ♂' }] },
      {
        label: 'Qwen3 Built-in',
        options: [
          { value: 'Ryan', label: 'Ryan — calm' },
          { value: 'Aiden', label: 'Aiden' },
        ],
      },
      { label: 'Your Voices', options: [{ value: 'saved:v1', label: 'Me (Cloned)' }] },
    ]);
  });

  it('offers only Vivian when every list is empty', () => {
    expect(voiceOptionGroups([], [], [])).toEqual([{ label: null, options: [{ value: 'Vivian', label: 'Vivian' }] }]);
  });

  it.each([
    ['a listed speaker stays', 'Ryan', 'Ryan'],
    ['the default missing from the list gives way to the first', 'Vivian', 'vp:ann'],
    ['a deleted saved voice gives way to the first', 'saved:gone', 'vp:ann'],
  ])('%s', (_name, current, shown) => {
    const groups = voiceOptionGroups([preset('ann', 'English', 'GB', 'F')], [{ id: 'Ryan', name: 'Ryan' }], []);
    expect(shownVoice(current, groups)).toBe(shown);
  });
});

describe('labels', () => {
  it.each([
    [60, '1:00'],
    [10, '0:10'],
    [485, '8:05'],
  ])('%s s reads %s', (s, text) => expect(formatMinSec(s)).toBe(text));
  it.each([
    ['us', '🇺🇸'],
    ['PT', '🇵🇹'],
    ['NL', ''],
    ['United Kingdom', ''],
  ])('flag of %s', (code, flag) => expect(countryFlag(code)).toBe(flag));
});
