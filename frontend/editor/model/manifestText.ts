// Titles and subtitles as the render draws them: the words, and the style as numbers, a font
// family from the server's fixed set and a #RRGGBB colour.
import { defaultTitleStyle } from './defaults';
import type { EditorClip, Subtitle, SubtitleStyle, TitleTextStyle } from './records';

export type ManifestFont = 'sans' | 'serif' | 'mono';

export type ManifestAlign = 'left' | 'center' | 'right';

export interface ManifestTextStyle {
  font: ManifestFont;
  bold: boolean;
  italic: boolean;
  /** Pixels of the 1080-line picture the viewer previews, as are all lengths here. */
  font_size: number;
  color: string;
  /** Percent of the width and height, the text's centre. */
  position_x: number;
  position_y: number;
  opacity: number;
  align: ManifestAlign;
  /** A multiple of the font size. */
  line_height: number;
  letter_spacing: number;
  /** Percent of the width. */
  max_width: number;
  padding: number;
  border_radius: number;
  /** Each colour with its opacity in percent, 0 where not drawn. */
  background_color: string;
  background_opacity: number;
  stroke_color: string;
  stroke_opacity: number;
  stroke_width: number;
  shadow_color: string;
  shadow_opacity: number;
  /** The shadow is drawn only when this is above 0. */
  shadow_blur: number;
}

export interface ManifestSubtitleStyle {
  font: ManifestFont;
  align: ManifestAlign;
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

/** A CSS text-align as a line's place in its box. */
export function manifestAlign(align: string | undefined): ManifestAlign {
  if (align === 'left' || align === 'start' || align === 'justify') return 'left';
  if (align === 'right' || align === 'end') return 'right';
  return 'center';
}

const pair = (prefix: string, { color, opacity }: { color: string; opacity: number }) => ({
  [`${prefix}_color`]: color,
  [`${prefix}_opacity`]: opacity,
});

export function manifestTitleStyle(style: TitleTextStyle | undefined): ManifestTextStyle & { text: string } {
  const t = { ...defaultTitleStyle, ...style };
  // The panel shows an unset stroke colour as black, so a stroke given a width is drawn black.
  const stroke = t.strokeColor === 'transparent' ? { color: '#000000', opacity: 100 } : colourAndOpacity(t.strokeColor);
  return {
    text: style?.text ?? '',
    font: manifestFont(t.fontFamily),
    bold: isBold(t.fontWeight),
    italic: t.fontStyle === 'italic',
    font_size: t.fontSize,
    color: hexColour(t.color),
    position_x: t.positionX,
    position_y: t.positionY,
    opacity: t.opacity,
    align: manifestAlign(t.textAlign),
    line_height: t.lineHeight,
    letter_spacing: t.letterSpacing,
    max_width: t.maxWidth,
    padding: Math.max(0, t.padding),
    border_radius: Math.max(0, t.borderRadius),
    ...pair('background', colourAndOpacity(t.backgroundColor)),
    ...pair('stroke', stroke),
    stroke_width: Math.max(0, t.strokeWidth),
    ...pair('shadow', colourAndOpacity(t.shadowColor)),
    shadow_blur: Math.max(0, t.shadowBlur),
  } as ManifestTextStyle & { text: string };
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
    align: manifestAlign(style.align),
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
