import type { EditState, Subtitle } from '../records';

/** The subtitles read from a file replace the document's; an empty read changes nothing. */
export function replaceSubtitles<S extends EditState>(s: S, subtitles: readonly Subtitle[]): S {
  return subtitles.length === 0 ? s : { ...s, subtitles: [...subtitles] };
}
