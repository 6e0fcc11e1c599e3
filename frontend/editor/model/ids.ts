// Ids of assets, clips and subtitles: prefix, time and one page-wide counter, so two ids
// made in the same millisecond still differ.
let counter = 0;

export function makeEditorId(prefix = 'c'): string {
  counter += 1;
  return `${prefix}-${Date.now()}-${counter}`;
}
