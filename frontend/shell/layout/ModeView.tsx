import { createElement, useEffect, useState, type ComponentType, type ReactElement } from 'react';
import { isLazyView, type ModeViewSource } from './modeConfig';
import { ViewBoundary } from './ViewBoundary';
import styles from './ModeView.module.css';

/** The view, drawn, once its code is in; null while it is on the way. */
export function useLoadedView(source: ModeViewSource): ReactElement | null {
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const [, setArrived] = useState(0);
  const lazy = isLazyView(source) ? source : null;
  const view = lazy ? lazy.loaded() : (source as ComponentType);
  // Asked during the render, so the fetch starts in the same task as the click that led here.
  const pending = lazy && !view && !failure ? lazy.load() : null;
  useEffect(() => {
    if (!pending) return;
    let live = true;
    pending.then(
      () => live && setArrived((n) => n + 1),
      (error: unknown) => live && setFailure({ error }),
    );
    return () => {
      live = false;
    };
  }, [pending]);
  if (failure) throw failure.error;
  return view && createElement(view);
}

/**
 * A mode's canvas or panel. Its code may still be on the way the first time the mode is
 * shown: the slot stays in place, empty, until it arrives, and the view is drawn in the
 * same frame; a failed fetch is the view's own failure.
 */
export function ModeView({ name, view }: { name: string; view: ModeViewSource }) {
  return (
    <ViewBoundary name={name}>
      <LoadedView name={name} source={view} />
    </ViewBoundary>
  );
}

function LoadedView({ name, source }: { name: string; source: ModeViewSource }) {
  return useLoadedView(source) ?? <div className={styles.loading} aria-busy="true" data-loading-view={name} />;
}
