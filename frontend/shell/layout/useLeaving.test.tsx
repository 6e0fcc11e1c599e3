// The startup views leave by CSS: they stay, marked as leaving, for their fade, then go.
// With the real AnimatePresence and no animation code loaded, as at startup.
import { act, render, screen } from '@testing-library/react';
import { AnimatePresence } from '../motion';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Splash } from './Splash';
import { useLeaving } from './useLeaving';

function Fading({ ms }: { ms: number }) {
  const leaving = useLeaving(ms);
  return <div data-testid="view" data-leaving={leaving || undefined} />;
}

function Host({ shown, ms }: { shown: boolean; ms: number }) {
  return <AnimatePresence>{shown && <Fading key="view" ms={ms} />}</AnimatePresence>;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('views that fade out by CSS', () => {
  it('stays marked as leaving for its fade, then is removed', () => {
    const { rerender } = render(<Host shown ms={250} />);
    expect(screen.getByTestId('view')).not.toHaveAttribute('data-leaving');
    rerender(<Host shown={false} ms={250} />);
    expect(screen.getByTestId('view')).toHaveAttribute('data-leaving', 'true');
    act(() => vi.advanceTimersByTime(249));
    expect(screen.getByTestId('view')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByTestId('view')).toBeNull();
  });

  it('shown again while leaving, it stays', () => {
    const { rerender } = render(<Host shown ms={250} />);
    rerender(<Host shown={false} ms={250} />);
    act(() => vi.advanceTimersByTime(100));
    rerender(<Host shown ms={250} />);
    act(() => vi.advanceTimersByTime(500));
    expect(screen.getByTestId('view')).not.toHaveAttribute('data-leaving');
  });

  it('the splash fades for half a second once the studio is ready', () => {
    const { rerender } = render(<AnimatePresence>{<Splash key="splash" />}</AnimatePresence>);
    rerender(<AnimatePresence>{null}</AnimatePresence>);
    expect(screen.getByTestId('splash')).toHaveAttribute('data-leaving', 'true');
    act(() => vi.advanceTimersByTime(500));
    expect(screen.queryByTestId('splash')).toBeNull();
  });
});
