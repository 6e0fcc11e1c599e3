// Motion components as plain elements, so exits happen at once in component tests.
import { createElement, forwardRef, type ReactNode } from 'react';

const ANIMATION_PROPS = new Set(['initial', 'animate', 'exit', 'transition', 'whileHover', 'whileTap', 'layout', 'variants']);

function plain(tag: string) {
  return forwardRef<HTMLElement, Record<string, unknown>>(function Plain(props, ref) {
    const rest = Object.fromEntries(Object.entries(props).filter(([key]) => !ANIMATION_PROPS.has(key)));
    return createElement(tag, { ...rest, ref });
  });
}

const motion = new Proxy({} as Record<string, ReturnType<typeof plain>>, {
  get: (cache, tag: string) => (cache[tag] ??= plain(tag)),
});

export const motionStub = {
  motion,
  m: motion,
  LazyMotion: ({ children }: { children?: ReactNode }) => children,
  usePresence: () => [true, null],
  AnimatePresence: ({ children }: { children?: ReactNode }) => children,
};
