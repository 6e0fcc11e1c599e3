import { describe, expect, it } from 'vitest';
import {
  exportEstimate,
  exportOptions,
  finalExportName,
  formatExportClock,
  formatExportSize,
  initialExportForm,
  remainingSeconds,
  withFormatExtension,
  type ExportForm,
} from './exportForm';

const form = (over: Partial<ExportForm> = {}): ExportForm => ({ ...initialExportForm('My Film'), ...over });

describe('export form', () => {
  it('starts from the project name, made safe for a file', () => {
    expect(initialExportForm('Mein Film!').fileName).toBe('Mein_Film_.mp4');
    expect(initialExportForm(undefined).fileName).toBe('export.mp4');
    expect(initialExportForm('')).toMatchObject({ fileName: 'export.mp4', fps: 30, quality: 'High', format: 'mp4', resolution: 0 });
  });

  // format, file name before, file name after, codec, preset, crf (quality High = 18), sound
  it.each([
    ['mov', 'My Film.mp4', 'My Film.mov', 'prores_ks', 'standard', 0, 'include'],
    ['webm', 'My Film.mp4', 'My Film.webm', 'libvpx-vp9', 'medium', 18, 'include'],
    ['png_sequence', 'My Film.mp4', 'My Film', 'libx264', 'medium', 18, 'exclude'],
    ['mp4', 'frames', 'frames.mp4', 'libx264', 'medium', 18, 'include'],
    ['mov', 'a.b.c', 'a.b.mov', 'prores_ks', 'standard', 0, 'include'],
  ] as const)('%s turns %s into %s and renders with %s', (format, before, after, codec, preset, crf, audio) => {
    expect(withFormatExtension(before, format)).toBe(after);
    expect(exportOptions(form({ format }))).toEqual({ codec, preset, crf, width: 1920, height: 1080, fps: 30, audio });
  });

  it.each([
    ['proxy', 'proxy'],
    ['lt', 'lt'],
    ['hq', 'hq'],
  ] as const)('MOV renders ProRes with the %s profile, whatever the CRF quality', (prores, preset) => {
    expect(exportOptions(form({ format: 'mov', prores, quality: 'Lossless' }))).toMatchObject({ codec: 'prores_ks', preset, crf: 0 });
  });

  // audio choice, the name it gives My Film.mp4 in MP4, what the render is told
  it.each([
    ['include', 'My Film.mp4', 'include'],
    ['exclude', 'My Film.mp4', 'exclude'],
    ['audio_only', 'My Film.wav', 'only'],
  ] as const)('%s names the file %s and renders sound %s', (audio, name, sound) => {
    expect(withFormatExtension('My Film.mp4', 'mp4', audio)).toBe(name);
    expect(exportOptions(form({ audio })).audio).toBe(sound);
  });

  it('sends sound-only exports with the MP4 values and the chosen size', () => {
    expect(exportOptions(form({ audio: 'audio_only', quality: 'Low', resolution: 1, fps: 25 }))).toEqual({
      codec: 'libx264',
      preset: 'medium',
      crf: 28,
      width: 1280,
      height: 720,
      fps: 25,
      audio: 'only',
    });
  });

  // name typed, format, audio, the name the export is saved under
  it.each([
    ['film_noext', 'mp4', 'include', 'film_noext.mp4'],
    ['mix2', 'mp4', 'audio_only', 'mix2.wav'],
    ['mix2.mp4', 'webm', 'audio_only', 'mix2.wav'],
    ['clip.webm', 'mov', 'include', 'clip.mov'],
    ['My Film.MOV', 'mov', 'exclude', 'My_Film.mov'],
    ['frames.mp4', 'png_sequence', 'include', 'frames'],
    ['take.v2', 'mp4', 'include', 'take_v2.mp4'],
    ['--.mp4', 'mp4', 'include', 'export.mp4'],
    ['   ', 'mp4', 'include', ''],
  ] as const)('%s as %s with sound %s is saved as %s', (typed, format, audio, saved) => {
    expect(finalExportName(typed, format, audio)).toBe(saved);
  });

  // form, timeline seconds, read-out
  it.each([
    [form(), 10, 'Est. Size', '~14.5 MB'],
    [form({ audio: 'exclude' }), 10, 'Est. Size', '~14.3 MB'],
    [form({ audio: 'audio_only', quality: 'Lossless' }), 10, 'Est. Size', '~1.8 MB'],
    [form({ format: 'mov' }), 10, 'Est. Size', '~177.2 MB'],
    [form({ format: 'mov', prores: 'proxy' }), 10, 'Est. Size', '~55.5 MB'],
    [form({ format: 'mov', prores: 'hq', quality: 'Low' }), 10, 'Est. Size', '~264.4 MB'],
    [form({ quality: 'Lossless', resolution: 2 }), 60, 'Est. Size', '~2.24 GB'],
    [form({ quality: 'Low', resolution: 1 }), 1, 'Est. Size', '~186 KB'],
    [form(), 0, 'Est. Size', '--'],
    [form({ format: 'png_sequence', fps: 24 }), 2.01, 'Est. Frames', '49'],
    [form({ format: 'png_sequence' }), 0, 'Est. Frames', '--'],
  ])('estimate %#', (f, seconds, label, value) => {
    expect(exportEstimate(f, seconds)).toEqual({ label, value });
  });

  it.each([
    [1_048_575, '1024 KB'],
    [1_048_576, '1.0 MB'],
    [1_073_741_823, '1024.0 MB'],
    [1_073_741_824, '1.00 GB'],
  ])('%i bytes are %s', (bytes, text) => {
    expect(formatExportSize(bytes)).toBe(text);
  });

  it('tells the clock and the time left', () => {
    expect([0, 9.9, 65, 3600].map(formatExportClock)).toEqual(['0:00', '0:09', '1:05', '60:00']);
    expect(remainingSeconds(50, 10)).toBe(10);
    expect(remainingSeconds(0, 10)).toBeNull();
    expect(remainingSeconds(20, 0)).toBeNull();
  });
});
