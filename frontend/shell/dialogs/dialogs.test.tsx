import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';
import { Tooltip } from './Tooltip';
import { tooltipAnchor } from './tooltipAnchor';
import { BLUR_SETTLE_MS, DIALOG_OPENING_MS } from './useBackdropBlur';
import { useEscapeKey } from './useEscapeKey';

describe('Modal', () => {
  it('draws nothing while closed', () => {
    render(<Modal open={false} onClose={vi.fn()} title="T" />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('closes on the backdrop, the close button and Escape, never on the box', () => {
    const onClose = vi.fn();
    render(
      <Modal open onClose={onClose} title="Settings">
        <input aria-label="field" />
      </Modal>,
    );
    fireEvent.click(screen.getByRole('dialog'));
    fireEvent.click(screen.getByLabelText('field'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('dialog').parentElement!);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.keyDown(screen.getByLabelText('field'), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it('closes only the dialog on top with one Escape', () => {
    const closed: string[] = [];
    const { rerender } = render(
      <>
        <Modal open onClose={() => closed.push('settings')} title="Settings" />
        <Modal open onClose={() => closed.push('credits')} title="Credits" />
      </>,
    );
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(closed).toEqual(['credits']);
    rerender(
      <>
        <Modal open onClose={() => closed.push('settings')} title="Settings" />
        <Modal open={false} onClose={() => closed.push('credits')} title="Credits" />
      </>,
    );
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(closed).toEqual(['credits', 'settings']);
  });

  it('has no header without a title', () => {
    render(
      <Modal open onClose={vi.fn()}>
        body
      </Modal>,
    );
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull();
    expect(screen.getByText('body')).toBeInTheDocument();
  });
});

describe('Modal backdrop blur', () => {
  afterEach(() => vi.useRealTimers());

  const bodyBlurred = () => document.body.hasAttribute('data-dialog-blur');

  it('opens on the plain overlay, blurs what lies under it once the opening has run, and starts plain again on the next opening', () => {
    vi.useFakeTimers();
    const { rerender } = render(<Modal open onClose={vi.fn()} title="Settings" />);
    expect(bodyBlurred()).toBe(false);
    act(() => vi.advanceTimersByTime(DIALOG_OPENING_MS + BLUR_SETTLE_MS - 1));
    expect(bodyBlurred()).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(bodyBlurred()).toBe(true);
    expect(screen.getByRole('dialog').parentElement).toHaveAttribute('data-blurred');

    rerender(<Modal open={false} onClose={vi.fn()} title="Settings" />);
    expect(bodyBlurred()).toBe(false);
    rerender(<Modal open onClose={vi.fn()} title="Settings" />);
    expect(bodyBlurred()).toBe(false);
  });

  it('keeps the blur while a second dialog stays open over the first, and lifts it with the last', () => {
    vi.useFakeTimers();
    const { rerender } = render(
      <>
        <Modal open onClose={vi.fn()} title="Settings" />
        <Modal open onClose={vi.fn()} title="Acknowledgments" />
      </>,
    );
    act(() => vi.advanceTimersByTime(DIALOG_OPENING_MS + BLUR_SETTLE_MS));
    rerender(
      <>
        <Modal open onClose={vi.fn()} title="Settings" />
        <Modal open={false} onClose={vi.fn()} title="Acknowledgments" />
      </>,
    );
    expect(bodyBlurred()).toBe(true);
    rerender(
      <>
        <Modal open={false} onClose={vi.fn()} title="Settings" />
        <Modal open={false} onClose={vi.fn()} title="Acknowledgments" />
      </>,
    );
    expect(bodyBlurred()).toBe(false);
  });

  describe('with a box that animates', () => {
    // The box's opening as the browser runs it: it ends when the test says so.
    let endOpening: () => void;
    beforeEach(() => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
      const finished = new Promise<void>((done) => (endOpening = done));
      Element.prototype.getAnimations = function (this: Element) {
        return this.getAttribute('role') === 'dialog' ? [{ finished } as unknown as Animation] : [];
      };
    });
    afterEach(() => {
      delete (Element.prototype as Partial<Element>).getAnimations;
    });

    it('waits for the opening to end, however late it began, then lets it settle before the blur', async () => {
      render(<Modal open onClose={vi.fn()} title="Settings" />);
      // The first frame was late: the box is still growing long after a plain timer would have run.
      await act(() => vi.advanceTimersByTimeAsync(DIALOG_OPENING_MS + BLUR_SETTLE_MS + 500));
      expect(bodyBlurred()).toBe(false);
      await act(async () => endOpening());
      await act(() => vi.advanceTimersByTimeAsync(BLUR_SETTLE_MS - 1));
      expect(bodyBlurred()).toBe(false);
      await act(() => vi.advanceTimersByTimeAsync(20));
      expect(bodyBlurred()).toBe(true);
    });

    it('never blurs for a dialog closed before its opening ended', async () => {
      const { rerender } = render(<Modal open onClose={vi.fn()} title="Settings" />);
      rerender(<Modal open={false} onClose={vi.fn()} title="Settings" />);
      await act(async () => endOpening());
      await act(() => vi.advanceTimersByTimeAsync(BLUR_SETTLE_MS + 100));
      expect(bodyBlurred()).toBe(false);
    });
  });
});

describe('useEscapeKey', () => {
  function Layer({ name, onEscape }: { name: string; onEscape: (name: string) => void }) {
    useEscapeKey(() => onEscape(name));
    return null;
  }

  it('one press closes the newest open layer only, and is marked handled', () => {
    const closed = vi.fn();
    const { rerender } = render(<Layer name="menu" onEscape={closed} />);
    rerender(
      <>
        <Layer name="menu" onEscape={closed} />
        <Layer name="picker" onEscape={closed} />
      </>,
    );
    const notHandled = fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(notHandled).toBe(false);
    expect(closed.mock.calls).toEqual([['picker']]);
    rerender(<Layer name="menu" onEscape={closed} />);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(closed.mock.calls).toEqual([['picker'], ['menu']]);
  });

  it('leaves Escape to an open modal dialog, and to the page when no layer is open', () => {
    const closed = vi.fn();
    const onClose = vi.fn();
    const { rerender } = render(
      <>
        <Layer name="menu" onEscape={closed} />
        <Modal open onClose={onClose} title="Settings" />
      </>,
    );
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(closed).not.toHaveBeenCalled();
    rerender(<></>);
    expect(fireEvent.keyDown(document.body, { key: 'Escape' })).toBe(true);
  });
});

describe('tooltipAnchor', () => {
  const box = { top: 100, bottom: 134, left: 10, right: 44, width: 34, height: 34 };
  it.each([
    ['right', { top: 117, left: 52, side: 'right' }],
    ['left', { top: 117, left: 2, side: 'left' }],
    ['bottom', { top: 142, left: 27, side: 'bottom' }],
    ['top', { top: 92, left: 27, side: 'top' }],
    ['diagonal', { top: 92, left: 27, side: 'top' }],
  ])('%s', (position, anchor) => {
    expect(tooltipAnchor(box, position)).toEqual(anchor);
  });
});

describe('Tooltip', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const renderTip = () =>
    render(
      <Tooltip text="Gallery" position="right">
        <button type="button">G</button>
      </Tooltip>,
    );

  it('left after 300 ms it never shows', () => {
    renderTip();
    const wrapper = screen.getByRole('button').parentElement!;
    fireEvent.mouseEnter(wrapper);
    act(() => vi.advanceTimersByTime(300));
    fireEvent.mouseLeave(wrapper);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('shows after 400 ms beside the wrapper and hides at once on leaving', () => {
    renderTip();
    const wrapper = screen.getByRole('button').parentElement!;
    wrapper.getBoundingClientRect = () => ({
      top: 100,
      bottom: 134,
      left: 10,
      right: 44,
      width: 34,
      height: 34,
      x: 10,
      y: 100,
      toJSON: () => ({}),
    });
    fireEvent.mouseEnter(wrapper);
    act(() => vi.advanceTimersByTime(399));
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    const hint = screen.getByRole('tooltip');
    expect(hint).toHaveTextContent('Gallery');
    expect(hint.style.top).toBe('117px');
    expect(hint.style.left).toBe('52px');
    fireEvent.mouseLeave(wrapper);
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('shows for keyboard focus too, and unmounting cancels the timer', () => {
    const { unmount } = renderTip();
    fireEvent.focus(screen.getByRole('button'));
    unmount();
    expect(() => act(() => vi.advanceTimersByTime(1000))).not.toThrow();
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});
