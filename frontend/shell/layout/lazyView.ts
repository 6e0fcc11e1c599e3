import type { ComponentType } from 'react';
import type { LazyModeView } from './modeConfig';

/**
 * A view kept in a chunk of its own. The chunk is fetched on the first `load` (a click that
 * opens the mode, or the first render) and the view is drawn as soon as it is in, without
 * going through a suspended render and its delayed reveal.
 */
export function lazyView<K extends string>(load: () => Promise<Record<K, ComponentType>>, name: K): LazyModeView {
  let view: ComponentType | null = null;
  let loading: Promise<ComponentType> | null = null;
  return {
    loaded: () => view,
    load: () =>
      (loading ??= load().then(
        (module) => (view = module[name]),
        (error: unknown) => {
          // A failed fetch may succeed on the next attempt.
          loading = null;
          throw error;
        },
      )),
  };
}
