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
  font_size: number;
  color: string;
  v_position: number;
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
  return { font_size: style.fontSize, color: hexColour(style.color), v_position: style.vPosition };
}

export const isTitle = (clip: EditorClip) => clip.type === 'text';
