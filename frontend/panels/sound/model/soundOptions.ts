// The sound studio's option tables and small labels.

export type SoundSubMode = 'music' | 'voice' | 'foley';
export type MusicMode = 'generate' | 'cover' | 'repaint' | 'lego' | 'extract' | 'complete';
export type VoiceMode = 'preset' | 'clone' | 'design';

export const soundSubModes: readonly { key: SoundSubMode; label: string }[] = [
  { key: 'music', label: 'Music' },
  { key: 'voice', label: 'Voice' },
  { key: 'foley', label: 'Video to Audio' },
];

export const musicModes: readonly { key: MusicMode; label: string }[] = [
  { key: 'generate', label: 'Use as inspiration' },
  { key: 'cover', label: 'Create a cover' },
  { key: 'repaint', label: 'Remix a section' },
  { key: 'lego', label: 'Add a layer' },
  { key: 'extract', label: 'Isolate stems' },
  { key: 'complete', label: 'Extend this track' },
];

export const modesNeedingBaseModel: ReadonlySet<MusicMode> = new Set(['extract', 'complete']);

/** Operations whose form offers lyrics. */
export const modesWithLyrics: ReadonlySet<MusicMode> = new Set(['generate', 'cover']);

export const voiceModes: readonly { key: VoiceMode; label: string }[] = [
  { key: 'preset', label: 'Text-to-Speech' },
  { key: 'clone', label: 'Clone Voice' },
  { key: 'design', label: 'Design Voice' },
];

const majorKeys = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
export const musicKeys: readonly string[] = [...majorKeys, ...majorKeys.map((k) => `${k}m`)];

export const timeSignatures: readonly string[] = ['4/4', '3/4', '6/8', '2/4', '5/4', '7/8'];

export const foleyMaxClipSeconds = 15;
/** The tempo the server takes; it refuses any other. */
export const musicBpmRange = { min: 30, max: 300 } as const;
export const voiceTextLimit = 10_000;

const flagCountries = ['US', 'GB', 'AU', 'IT', 'FR', 'DE', 'ES', 'JP', 'KR', 'CN', 'RU', 'PT'];

/** The flag emoji of a listed two-letter country code, else "". */
export function countryFlag(code: string): string {
  const upper = code.toUpperCase();
  if (!flagCountries.includes(upper)) return '';
  return String.fromCodePoint(...[...upper].map((c) => 0x1f1e6 + c.charCodeAt(0) - 65));
}

/** Seconds as minutes and two-digit seconds: 60 is "1:00". */
export function formatMinSec(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
