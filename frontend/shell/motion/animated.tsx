import { createElement, useCallback, useLayoutEffect, useRef, type ComponentPropsWithRef, type PointerEvent } from 'react';
import { animationOptions, keyframesBetween, poseStyle, type Pose, type Timing } from './keyframes';
import { useEnters, usePresence } from './Presence';

export interface AnimatedProps {
  /** The pose it enters from; false: no entrance. */
  initial?: Pose | false;
  /** The pose at rest. */
  animate?: Pose;
  /** The pose it leaves to, inside an AnimatePresence. */
  exit?: Pose;
  transition?: Timing;
  /** The pose while pressed. */
  whileTap?: Pose;
}

type Tag = 'div' | 'span' | 'button';
type Props<T extends Tag> = Omit<ComponentPropsWithRef<T>, keyof AnimatedProps> & AnimatedProps;

// Element.animate is missing where nothing is drawn (jsdom): there poses apply at once.
const canAnimate = (node: HTMLElement | null): node is HTMLElement => typeof node?.animate === 'function';

function animated<T extends Tag>(tag: T) {
  function Animated({ initial, animate = {}, exit, transition, whileTap, style, ref, onPointerDown, ...rest }: Props<T>) {
    const node = useRef<HTMLElement | null>(null);
    const [isPresent, safeToRemove] = usePresence();
    const enters = useEnters();
    const setNode = useCallback(
      (element: HTMLElement | null) => {
        node.current = element;
        if (typeof ref === 'function') ref(element as never);
        else if (ref) (ref as { current: unknown }).current = element;
      },
      [ref],
    );

    // Entrance: before the first paint, so the first frame already shows the starting pose.
    useLayoutEffect(() => {
      if (!enters || !initial || !canAnimate(node.current)) return;
      node.current.animate(keyframesBetween(initial, animate), animationOptions(transition, 'backwards'));
      // Only on mount: later pose changes apply at once.
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, []);

    useLayoutEffect(() => {
      if (isPresent) return;
      if (!exit || !canAnimate(node.current)) {
        safeToRemove?.();
        return;
      }
      const exiting = node.current.animate(keyframesBetween(animate, exit), animationOptions(transition, 'forwards'));
      exiting.finished.then(
        () => safeToRemove?.(),
        () => undefined,
      );
      // Shown again before it finished: back to rest at once.
      return () => exiting.cancel();
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [isPresent]);

    const press = (event: PointerEvent<HTMLElement>) => {
      (onPointerDown as ((event: PointerEvent<HTMLElement>) => void) | undefined)?.(event);
      const element = node.current;
      if (!whileTap || !canAnimate(element)) return;
      const pressed = element.animate(keyframesBetween(animate, whileTap), animationOptions({ duration: 0.1 }, 'forwards'));
      const release = () => {
        window.removeEventListener('pointerup', release);
        window.removeEventListener('pointercancel', release);
        pressed.reverse();
        pressed.finished.then(
          () => pressed.cancel(),
          () => undefined,
        );
      };
      window.addEventListener('pointerup', release);
      window.addEventListener('pointercancel', release);
    };

    const props: Record<string, unknown> = { ...rest, ref: setNode, style: { ...style, ...poseStyle(animate) }, onPointerDown: press };
    return createElement(tag, props);
  }
  Animated.displayName = `m.${tag}`;
  return Animated;
}

/** Elements that enter, leave and press with a short animation, run by the browser. */
export const m = { div: animated('div'), span: animated('span'), button: animated('button') };
