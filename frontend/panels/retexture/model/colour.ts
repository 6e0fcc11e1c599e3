// Colour parameters of a restyle preset: what the text field takes, what the swatch shows
// and what is sent. A colour still being typed ("#12") is never sent.
import type { VeluntPreset } from '../../../shell/api/types';

const TYPING = /^#[0-9a-fA-F]{0,6}$/;
const WHOLE = /^#[0-9a-fA-F]{6}$/;

/** The text field takes "#" followed by up to six hexadecimal digits, nothing else. */
export const acceptsColourText = (text: string) => TYPING.test(text);
export const isWholeColour = (text: string | undefined): text is string => text !== undefined && WHOLE.test(text);

export type ColourMap = Record<string, string>;

export const colourParameters = (preset: VeluntPreset | undefined) => (preset?.parameters ?? []).filter((p) => p.type === 'color');

const defaultOf = (value: unknown) => (typeof value === 'string' ? value : undefined);

/** The preset's colour defaults, as a card click sets them. */
export function colourDefaults(preset: VeluntPreset | undefined): ColourMap {
  const map: ColourMap = {};
  for (const p of colourParameters(preset)) {
    const d = defaultOf(p.default);
    if (d !== undefined) map[p.name] = d;
  }
  return map;
}

/** What the text field shows: the typed value, else the default, else black. */
export const shownColourText = (typed: string | undefined, fallback: unknown) => typed ?? defaultOf(fallback) ?? '#000000';

/** What the swatch shows: the typed value once it is a whole colour, else the default, else black. */
export function swatchColour(typed: string | undefined, fallback: unknown): string {
  if (isWholeColour(typed)) return typed;
  const d = defaultOf(fallback);
  return isWholeColour(d) ? d : '#000000';
}

/** The map to send: a colour still being typed goes out as its parameter's default, or not at all. */
export function sentColours(map: ColourMap, preset: VeluntPreset | undefined): ColourMap {
  const sent: ColourMap = {};
  const params = colourParameters(preset);
  for (const [name, text] of Object.entries(map)) {
    if (isWholeColour(text)) sent[name] = text;
    else {
      const d = defaultOf(params.find((p) => p.name === name)?.default);
      if (isWholeColour(d)) sent[name] = d;
    }
  }
  return sent;
}
