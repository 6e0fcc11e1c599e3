import type { ClipColorCorrection } from './records';

/** The viewer's preview filter of a clip's colour correction; all zeros give "". */
export function colorCorrectionToCssFilter(cc: ClipColorCorrection): string {
  const parts: string[] = [];
  if (cc.brightness) parts.push(`brightness(${1 + cc.brightness / 100})`);
  if (cc.contrast) parts.push(`contrast(${1 + cc.contrast / 100})`);
  if (cc.saturation) parts.push(`saturate(${1 + cc.saturation / 100})`);
  if (cc.exposure) parts.push(`brightness(${1 + cc.exposure / 200})`);
  if (cc.temperature > 0) parts.push(`sepia(${cc.temperature / 200})`, `hue-rotate(-${cc.temperature * 0.1}deg)`);
  if (cc.temperature < 0) parts.push(`hue-rotate(${Math.abs(cc.temperature) * 0.4}deg)`);
  if (cc.tint) parts.push(`hue-rotate(${cc.tint * 1.2}deg)`);
  if (cc.highlights) parts.push(`brightness(${1 + cc.highlights / 300})`);
  if (cc.shadows) parts.push(`contrast(${1 + cc.shadows / 300})`);
  return parts.join(' ');
}
