// Work the page would lose on a reload or the browser's Back. Each store that holds such
// work registers a check; while any says so, leaving asks first with the browser's own prompt.

const checks = new Set<() => boolean>();

export function registerUnsavedWork(hasUnsaved: () => boolean): () => void {
  checks.add(hasUnsaved);
  return () => checks.delete(hasUnsaved);
}

export const hasUnsavedWork = () => [...checks].some((hasUnsaved) => hasUnsaved());

export function askBeforeLeavingUnsavedWork(win: Window = window): () => void {
  const leaving = (event: BeforeUnloadEvent) => {
    if (!hasUnsavedWork()) return;
    event.preventDefault();
    // Older engines show their prompt only for a set return value.
    event.returnValue = '';
  };
  win.addEventListener('beforeunload', leaving);
  return () => win.removeEventListener('beforeunload', leaving);
}
