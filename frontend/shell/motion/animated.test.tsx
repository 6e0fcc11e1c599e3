// The browser runs the animations; here a stand-in Element.animate records them and
// finishes when the test says.
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AnimatePresence, m } from '.';

let played: { element: Element; keyframes: Keyframe[]; finish: () => void; cancel: ReturnType<typeof vi.fn> }[] = [];

beforeEach(() => {
  played = [];
  HTMLElement.prototype.animate = vi.fn(function (this: Element, keyframes: Keyframe[]) {
    let finish = () => {};
    const finished = new Promise<void>((resolve) => (finish = resolve));
    const cancel = vi.fn();
    played.push({ element: this, keyframes, finish, cancel });
    return { finished, cancel, reverse: vi.fn() } as unknown as Animation;
  }) as unknown as typeof HTMLElement.prototype.animate;
});
afterEach(() => {
  delete (HTMLElement.prototype as { animate?: unknown }).animate;
});

function Toast({ shown, initial }: { shown: boolean; initial?: boolean }) {
  return (
    <AnimatePresence initial={initial}>
      {shown && (
        <m.div key="toast" data-testid="toast" initial={{ opacity: 0, x: 40 }} animate={{ opacity: 1, x: 0 }} exit={{ opacity: 0, x: 40 }}>
          hello
        </m.div>
      )}
    </AnimatePresence>
  );
}

describe('animated elements', () => {
  it('enter from their first pose to rest, and rest sets no transform', () => {
    render(<Toast shown />);
    expect(played.map((p) => p.keyframes)).toEqual([
      [
        { opacity: 0, transform: 'translateX(40px)' },
        { opacity: 1, transform: 'none' },
      ],
    ]);
    expect(screen.getByTestId('toast').style.transform).toBe('');
    expect(screen.getByTestId('toast').style.opacity).toBe('1');
  });

  it('with initial={false}, those there at first draw do not enter; later ones do', async () => {
    const { rerender } = render(<Toast shown initial={false} />);
    expect(played).toEqual([]);
    rerender(<Toast shown={false} initial={false} />);
    await act(async () => played[0].finish());
    rerender(<Toast shown initial={false} />);
    expect(played).toHaveLength(2);
  });

  it('stay until their exit has run, then go', async () => {
    const { rerender } = render(<Toast shown />);
    rerender(<Toast shown={false} />);
    const exit = played[1];
    expect(exit.keyframes[1]).toEqual({ opacity: 0, transform: 'translateX(40px)' });
    expect(screen.getByTestId('toast')).toBeInTheDocument();
    await act(async () => exit.finish());
    expect(screen.queryByTestId('toast')).toBeNull();
  });

  it('shown again mid-exit, the exit is cancelled and they stay', async () => {
    const { rerender } = render(<Toast shown />);
    rerender(<Toast shown={false} />);
    rerender(<Toast shown />);
    expect(played[1].cancel).toHaveBeenCalled();
    await act(async () => played[1].finish());
    expect(screen.getByTestId('toast')).toBeInTheDocument();
  });
});
