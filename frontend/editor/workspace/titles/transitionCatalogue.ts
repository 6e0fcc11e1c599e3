// The transitions the tray offers, by group; the page stores and sends the type only.
export const transitionCatalogue: readonly { group: string; entries: readonly [type: string, label: string][] }[] = [
  {
    group: 'Dissolves',
    entries: [
      ['cross-dissolve', 'Cross Dissolve'],
      ['dip-to-black', 'Dip to Black'],
      ['dip-to-white', 'Dip to White'],
      ['fade', 'Fade'],
    ],
  },
  {
    group: 'Wipes',
    entries: [
      ['wipe-left', 'Wipe Left'],
      ['wipe-right', 'Wipe Right'],
      ['wipe-up', 'Wipe Up'],
      ['wipe-down', 'Wipe Down'],
      ['wipe-tl', 'Wipe TL'],
      ['wipe-tr', 'Wipe TR'],
      ['wipe-bl', 'Wipe BL'],
      ['wipe-br', 'Wipe BR'],
    ],
  },
  {
    group: 'Slides',
    entries: [
      ['slide-left', 'Slide Left'],
      ['slide-right', 'Slide Right'],
      ['slide-up', 'Slide Up'],
      ['slide-down', 'Slide Down'],
    ],
  },
  {
    group: 'Reveals',
    entries: [
      ['reveal-left', 'Reveal Left'],
      ['reveal-right', 'Reveal Right'],
      ['reveal-up', 'Reveal Up'],
      ['reveal-down', 'Reveal Down'],
    ],
  },
  {
    group: 'Geometric',
    entries: [
      ['circle-open', 'Circle Open'],
      ['circle-close', 'Circle Close'],
      ['rect-crop', 'Rect Crop'],
      ['diamond', 'Diamond'],
      ['radial', 'Radial'],
    ],
  },
  {
    group: 'Distortion',
    entries: [
      ['pixelize', 'Pixelize'],
      ['squeeze-h', 'Squeeze H'],
      ['squeeze-v', 'Squeeze V'],
      ['zoom-in', 'Zoom In'],
    ],
  },
  {
    group: 'Stylized',
    entries: [
      ['hblur', 'Blur'],
      ['hlwind', 'Wind L'],
      ['hrwind', 'Wind R'],
    ],
  },
];

/** The matte's server path from an import answer: its media list, else its items, else itself. */
export function mattePathOf(answer: unknown): string {
  const a = answer as { media?: unknown[]; items?: unknown[] } | null;
  const list = Array.isArray(a?.media) ? a.media : Array.isArray(a?.items) ? a.items : a ? [a] : [];
  const first = list[0] as { path?: string; source_path?: string } | undefined;
  return first?.path || first?.source_path || '';
}
