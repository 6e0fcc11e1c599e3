import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Splash } from './Splash';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('splash hints', () => {
  it('none at first, one after 6 s, the other after 20 s', () => {
    render(<Splash />);
    const hint = () => screen.getByTestId('splash').lastElementChild!.textContent;
    expect(hint()).toBe('');
    act(() => vi.advanceTimersByTime(6000));
    expect(hint()).toBe('Setting up your environment…');
    act(() => vi.advanceTimersByTime(14_000));
    expect(hint()).toBe('Installing dependencies — this only happens once');
  });
});
