import { usePresence } from '../motion';
import { useEffect } from 'react';

/**
 * For a view that fades in and out by CSS inside AnimatePresence: true once it is leaving,
 * and it is removed `ms` later, when its transition has run. The startup views fade this
 * way because they may leave before the animation code has arrived.
 */
export function useLeaving(ms: number): boolean {
  const [isPresent, safeToRemove] = usePresence();
  useEffect(() => {
    if (isPresent) return;
    const timer = setTimeout(() => safeToRemove?.(), ms);
    return () => clearTimeout(timer);
  }, [isPresent, safeToRemove, ms]);
  return !isPresent;
}
