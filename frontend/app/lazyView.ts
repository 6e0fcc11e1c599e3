import { lazy, type ComponentType } from 'react';

/** A view kept in a chunk of its own, fetched the first time it is rendered. */
export function lazyView<K extends string>(load: () => Promise<Record<K, ComponentType>>, name: K): ComponentType {
  return lazy(async (): Promise<{ default: ComponentType }> => ({ default: (await load())[name] }));
}
