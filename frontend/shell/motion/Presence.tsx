import {
  Children,
  createContext,
  isValidElement,
  useCallback,
  useContext,
  useMemo,
  useState,
  type ReactElement,
  type ReactNode,
} from 'react';
import { presenceOf, withoutLeft, type Child, type Shown } from './presence';

interface PresenceState {
  isPresent: boolean;
  /** Called by the leaving child once its exit has run. */
  safeToRemove: () => void;
  enters: boolean;
}

const PresenceContext = createContext<PresenceState | null>(null);

/** Inside a presence: whether this child is still wanted, and how it says its exit is done. */
export function usePresence(): [boolean, (() => void) | null] {
  const presence = useContext(PresenceContext);
  return presence ? [presence.isPresent, presence.safeToRemove] : [true, null];
}

/** Whether an animated child should play its entrance (not if it was there from the start with `initial={false}`). */
export function useEnters(): boolean {
  return useContext(PresenceContext)?.enters ?? true;
}

const childrenOf = (children: ReactNode): Child<ReactElement>[] =>
  Children.toArray(children)
    .filter(isValidElement)
    .map((element) => ({ key: String(element.key), item: element }));

export interface AnimatePresenceProps {
  children?: ReactNode;
  /** False: the children there at first draw show at once, without their entrance. */
  initial?: boolean;
  /** 'wait': a new child enters only once the one leaving has gone. */
  mode?: 'wait' | 'sync';
}

/** Keeps removed children drawn, marked as leaving, until their exit animation has run. */
export function AnimatePresence({ children, initial = true, mode = 'sync' }: AnimatePresenceProps) {
  const wait = mode === 'wait';
  const [state, setState] = useState(() => {
    const next = childrenOf(children);
    return { children, next, shown: next.map((child): Shown<ReactElement> => ({ ...child, leaving: false, enters: initial })) };
  });
  if (state.children !== children) {
    const next = childrenOf(children);
    setState({ children, next, shown: presenceOf(state.shown, next, wait) });
  }
  const left = useCallback(
    (key: string) => setState((current) => ({ ...current, shown: presenceOf(withoutLeft(current.shown, key), current.next, wait) })),
    [wait],
  );
  return state.shown.map((entry) => <Entry key={entry.key} entry={entry} left={left} />);
}

function Entry({ entry, left }: { entry: Shown<ReactElement>; left: (key: string) => void }) {
  const { key, leaving, enters } = entry;
  const value = useMemo(() => ({ isPresent: !leaving, safeToRemove: () => left(key), enters }), [key, leaving, enters, left]);
  return <PresenceContext.Provider value={value}>{entry.item}</PresenceContext.Provider>;
}
