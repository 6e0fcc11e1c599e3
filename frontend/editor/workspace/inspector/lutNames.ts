// The editor's view of the shared table list: the table keys, named for the grid.
import { useLutListStore } from '../../../shell/stores';

export async function fetchEditorLutNames(): Promise<string[]> {
  return (await useLutListStore.getState().load()).map((entry) => entry.key);
}

export const formatEditorLutName = (name: string) =>
  name.replace(/[-_]/g, ' ').replace(/(^|\s)(\S)/g, (_m, space: string, letter: string) => space + letter.toUpperCase());
