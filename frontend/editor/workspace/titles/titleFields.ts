// How the title panel's typed numbers and colours become text-style values. A partly typed
// number ("", "-", ".") never stores NaN.
import type { TitleTextStyle } from '../../model';

export const titleFontFamilies = [
  'Inter, Arial, sans-serif',
  'Arial, Helvetica, sans-serif',
  'Georgia, serif',
  'Courier New, monospace',
  'Impact, sans-serif',
];
export const titleFontWeights = ['normal', 'bold', '100', '200', '300', '400', '500', '600', '700', '800', '900'];

type NumberField = 'fontSize' | 'letterSpacing' | 'strokeWidth' | 'shadowBlur' | 'padding' | 'borderRadius';

/** The stored value of a typed number, or null to keep what is stored. */
export function typedTitleNumber(field: NumberField, text: string): number | null {
  const value = Number.parseFloat(text);
  if (field === 'fontSize') return Number.isFinite(value) ? Math.min(200, Math.max(8, value)) : 8;
  if (!Number.isFinite(value)) return null;
  return field === 'letterSpacing' ? value : Math.max(0, value);
}

/** A colour as the picker shows it: hex stays, anything else (transparent, rgba) reads black. */
export const pickerColor = (color: string) => (/^#[0-9a-f]{6}$/i.test(color) ? color : '#000000');

export const fontLabel = (family: string) => family.split(',')[0];

export type TitleChange = Partial<TitleTextStyle>;
