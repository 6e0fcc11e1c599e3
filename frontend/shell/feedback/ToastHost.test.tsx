import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useRef } from 'react';
import { showToast } from './toast';
import { useToastCornerIn, useToastsBeside } from './toastCorner';
import { ToastHost } from './ToastHost';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const messages = () => screen.queryAllByRole('status').map((toast) => toast.textContent);

describe('toasts', () => {
  it('keeps the newest five', () => {
    render(<ToastHost />);
    act(() => {
      for (let i = 1; i <= 6; i++) showToast(`t${i}`, 'error');
    });
    expect(messages()).toEqual(['t2', 't3', 't4', 't5', 't6']);
  });

  it.each([
    ['info', 4000],
    ['success', 4000],
    ['warning', 6000],
  ] as const)('%s goes after %i ms', (type, lifetime) => {
    render(<ToastHost />);
    act(() => showToast('hello', type));
    act(() => vi.advanceTimersByTime(lifetime - 1));
    expect(messages()).toEqual(['hello']);
    act(() => vi.advanceTimersByTime(1));
    expect(messages()).toEqual([]);
  });

  it('an error stays until clicked', () => {
    render(<ToastHost />);
    act(() => showToast('broken', 'error'));
    act(() => vi.advanceTimersByTime(60_000));
    expect(messages()).toEqual(['broken']);
    fireEvent.click(screen.getByRole('status'));
    expect(messages()).toEqual([]);
  });

  it('an error has a close button the keyboard reaches; other toasts have none', () => {
    render(<ToastHost />);
    act(() => {
      showToast('broken', 'error');
      showToast('queued', 'success');
    });
    const close = screen.getByRole('button', { name: 'Dismiss' });
    close.focus();
    fireEvent.click(close);
    expect(messages()).toEqual(['queued']);
    expect(screen.queryByRole('button', { name: 'Dismiss' })).toBeNull();
  });

  it('a click removes a success toast at once', () => {
    render(<ToastHost />);
    act(() => showToast('saved', 'success'));
    fireEvent.click(screen.getByText('saved'));
    expect(messages()).toEqual([]);
  });

  it('does nothing before a host is mounted, and nothing shows up later', () => {
    expect(() => showToast('early')).not.toThrow();
    render(<ToastHost />);
    expect(messages()).toEqual([]);
  });

  it('stops receiving once unmounted', () => {
    const { unmount } = render(<ToastHost />);
    unmount();
    expect(() => showToast('late')).not.toThrow();
    expect(messages()).toEqual([]);
  });
});

describe('the column', () => {
  function Viewer() {
    const ref = useRef<HTMLDivElement>(null);
    useToastCornerIn(ref);
    return <div ref={ref} data-testid="viewer" />;
  }

  it("stands in a view's marked corner while that view is shown, then goes back", () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(new DOMRect(400, 52, 624, 316));
    const { rerender } = render(
      <>
        <ToastHost />
        <Viewer />
      </>,
    );
    const column = screen.getByTestId('toasts');
    // Inside the viewer's lower left, no taller than the viewer leaves room for.
    expect(column.style).toMatchObject({ left: '416px', bottom: `${innerHeight - 368 + 16}px`, maxWidth: '592px' });
    expect(parseFloat(column.style.maxHeight)).toBeLessThanOrEqual(316 - 32);
    rerender(<ToastHost />);
    expect(column.style.left).toBe('');
  });

  function Dialog() {
    const besideToasts = useToastsBeside();
    return <div ref={besideToasts} data-testid="dialog" />;
  }

  it("stands beside an open dialog, in the wider strip, and goes back to the view's corner when it closes", () => {
    // The viewer, then a 480 px dialog left of the window's middle: the strip on its right is wider.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      return this.dataset.testid === 'dialog' ? new DOMRect(200, 64, 480, 512) : new DOMRect(400, 52, 624, 316);
    });
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(480);
    const { rerender } = render(
      <>
        <ToastHost />
        <Viewer />
        <Dialog />
      </>,
    );
    const column = screen.getByTestId('toasts');
    expect(column.style).toMatchObject({ left: `${680 + 16}px`, bottom: '16px', maxWidth: `${innerWidth - 680 - 32}px` });
    rerender(
      <>
        <ToastHost />
        <Viewer />
      </>,
    );
    expect(column.style).toMatchObject({ left: '416px', maxWidth: '592px' });
  });
});
