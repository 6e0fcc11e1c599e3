// The options of the "Voice" select: voice presets by language, the built-in speakers and
// the user's saved voices, and which of them the select really shows.
import type { SavedVoice, VoicePreset, VoiceSpeaker } from '../../../shell/api/types';
import { countryFlag } from './soundOptions';

export interface VoiceOption {
  value: string;
  label: string;
}

export interface VoiceOptionGroup {
  label: string | null;
  options: VoiceOption[];
}

export const FALLBACK_SPEAKER = 'Vivian';

export function voiceOptionGroups(
  presets: readonly VoicePreset[],
  speakers: readonly VoiceSpeaker[],
  saved: readonly SavedVoice[],
): VoiceOptionGroup[] {
  if (presets.length + speakers.length + saved.length === 0)
    return [{ label: null, options: [{ value: FALLBACK_SPEAKER, label: FALLBACK_SPEAKER }] }];
  const byLanguage = new Map<string, VoiceOption[]>();
  for (const p of presets) {
    const flag = countryFlag(p.country);
    const label = `${flag ? `${flag} ` : ''}${p.name} ${p.gender === 'F' ? '♀' : '♂'}`;
    const group = byLanguage.get(p.language) ?? [];
    group.push({ value: `vp:${p.id}`, label });
    byLanguage.set(p.language, group);
  }
  const groups: VoiceOptionGroup[] = [...byLanguage].map(([label, options]) => ({ label, options }));
  if (speakers.length)
    groups.push({
      label: 'Qwen3 Built-in',
      options: speakers.map((s) => ({ value: s.id, label: s.tag ? `${s.name} — ${s.tag}` : s.name })),
    });
  if (saved.length)
    groups.push({
      label: 'Your Voices',
      options: saved.map((v) => ({ value: `saved:${v.id}`, label: `${v.name} (${savedVoiceKind(v)})` })),
    });
  return groups;
}

export const savedVoiceKind = (v: Pick<SavedVoice, 'type'>) => (v.type === 'clone' ? 'Cloned' : 'Designed');

/**
 * The value the select shows for `current`: itself when listed, else the first option (a
 * select shows its first option for an unknown value, so that is what must be sent).
 */
export function shownVoice(current: string, groups: readonly VoiceOptionGroup[]): string {
  const all = groups.flatMap((g) => g.options);
  return all.some((o) => o.value === current) ? current : (all[0]?.value ?? current);
}
