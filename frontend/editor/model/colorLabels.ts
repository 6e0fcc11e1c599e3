/** The colour labels a clip can carry, in display order; "default" has no colour of its own. */
export const clipColorLabels = [
  { key: 'default', color: 'transparent' },
  { key: 'violet', color: '#8b5cf6' },
  { key: 'blue', color: '#3b82f6' },
  { key: 'cyan', color: '#06b6d4' },
  { key: 'green', color: '#22c55e' },
  { key: 'yellow', color: '#eab308' },
  { key: 'orange', color: '#f97316' },
  { key: 'red', color: '#ef4444' },
  { key: 'rose', color: '#f43f5e' },
  { key: 'pink', color: '#ec4899' },
] as const;

export type ClipColorLabel = (typeof clipColorLabels)[number]['key'];
