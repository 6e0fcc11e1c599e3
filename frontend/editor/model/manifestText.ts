// Titles and subtitles as the render draws them: the words, and the style as numbers, a font
// family from the server's fixed set and a #RRGGBB colour.
import type { EditorClip, Subtitle, SubtitleStyle, TitleTextStyle } from './records';

export type ManifestFont = 'sans' | 'serif' | 'mono';

export interface ManifestTextStyle {
  font: ManifestFont;
  bold: boolean;
  /** Pixels of the 1080-line picture the viewer previews. */
  font_size: number;
  color: string;
  /** Percent of the width and height, the text's centre. */
  position_x: number;
  position_y: number;
  opacity: number;
}

export interface ManifestSubtitleStyle {
  font: ManifestFont;
  font_size: number;
  color: string;
  v_position: number;
  /** Each drawn only where its opacity (percent) and, for the outline, its width are above 0. */
  background_color: string;
  background_opacity: number;
  outline_color: string;
  outline_opacity: number;
  outline_width: number;
  shadow_color: string;
  shadow_opacity: number;
}

/** The nearest of the server's font families. */
export function manifestFont(family: string): ManifestFont {
  const f = family.toLowerCase();
  if (/mono|courier|consol/.test(f)) return 'mono';
  if (/serif/.test(f) && !/sans-serif|sans serif/.test(f)) return 'serif';
  return 'sans';
}

/** "#RGB" or "#RRGGBB" as "#RRGGBB"; anything else is `fallback`. */
export function hexColour(value: string | undefined, fallback = '#FFFFFF'): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(value ?? '');
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`.toUpperCase();
  return /^#[0-9a-f]{6}$/i.test(value ?? '') ? value!.toUpperCase() : fallback;
}

/** A CSS colour as #RRGGBB and an opacity in percent: "transparent" and unread colours are 0. */
export function colourAndOpacity(value: string | undefined): { color: string; opacity: number } {
  const hex = hexColour(value, '');
  if (hex) return { color: hex, opacity: 100 };
  const rgba = /^rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(value ?? '');
  if (!rgba) return { color: '#000000', opacity: 0 };
  const channel = (n: string) => Math.min(255, Number(n)).toString(16).padStart(2, '0');
  const alpha = rgba[4] === undefined ? 1 : Math.min(1, Number(rgba[4]));
  return { color: `#${channel(rgba[1])}${channel(rgba[2])}${channel(rgba[3])}`.toUpperCase(), opacity: Math.round(alpha * 100) };
}

const isBold = (weight: string) => weight === 'bold' || weight === 'bolder' || Number(weight) >= 600;

export function manifestTitleStyle(style: TitleTextStyle | undefined): ManifestTextStyle & { text: string } {
  return {
    text: style?.text ?? '',
    font: manifestFont(style?.fontFamily ?? ''),
    bold: isBold(style?.fontWeight ?? ''),
    font_size: style?.fontSize ?? 64,
    color: hexColour(style?.color),
    position_x: style?.positionX ?? 50,
    position_y: style?.positionY ?? 50,
    opacity: style?.opacity ?? 100,
  };
}

export function manifestSubtitles(subtitles: readonly Subtitle[]): { start: number; end: number; text: string }[] {
  return subtitles.filter((s) => s.text.trim() !== '' && s.end > s.start).map(({ start, end, text }) => ({ start, end, text }));
}

export function manifestSubtitleStyle(style: SubtitleStyle): ManifestSubtitleStyle {
  const colour = (prefix: 'background' | 'outline' | 'shadow', value: string) => {
    const { color, opacity } = colourAndOpacity(value);
    return { [`${prefix}_color`]: color, [`${prefix}_opacity`]: opacity };
  };
  return {
    font: manifestFont(style.fontFamily),
    font_size: style.fontSize,
    color: hexColour(style.color),
    v_position: style.vPosition,
    ...colour('background', style.backgroundColor),
    ...colour('outline', style.outlineColor),
    outline_width: Math.max(0, style.outlineWidth),
    ...colour('shadow', style.shadowColor),
  } as ManifestSubtitleStyle;
}

export const isTitle = (clip: EditorClip) => clip.type === 'text';
