import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFocusHold } from './useFocusHold';

// jsdom lays nothing out: an element counts as shown unless it or an ancestor is `hidden`.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getClientRects').mockImplementation(function (this: HTMLElement) {
    const rects = this.closest('[hidden]') ? [] : [new DOMRect(0, 0, 10, 10)];
    return Object.assign(rects, { item: (i: number) => rects[i] ?? null }) as unknown as DOMRectList;
  });
});
afterEach(() => vi.restoreAllMocks());

function Dialog({ name, open = true, children }: { name: string; open?: boolean; children: React.ReactNode }) {
  const ref = useFocusHold<HTMLDivElement>(open);
  return open ? (
    <div ref={ref} role="dialog" aria-label={name}>
      {children}
    </div>
  ) : null;
}

const focused = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent;
const tab = (shiftKey = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Tab', shiftKey });

function Page({ open, second = false }: { open: boolean; second?: boolean }) {
  return (
    <>
      <button type="button">opener</button>
      <Dialog name="first" open={open}>
        <button type="button">one</button>
        <button type="button" disabled>
          off
        </button>
        <span hidden>
          <button type="button">unseen</button>
        </span>
        <input type="radio" name="pick" aria-label="a" />
        <input type="radio" name="pick" aria-label="b" defaultChecked />
        <input type="radio" name="pick" aria-label="c" />
        <a href="#x">link</a>
      </Dialog>
      <Dialog name="second" open={second}>
        <button type="button">inner</button>
      </Dialog>
    </>
  );
}

describe('useFocusHold', () => {
  it('takes the focus, goes round its shown, enabled stops both ways, and gives the focus back', () => {
    const { rerender } = render(<Page open={false} />);
    screen.getByText('opener').focus();
    rerender(<Page open />);
    expect(focused()).toBe('one');
    // The radio group is one stop, at its checked button.
    const forward = [1, 2, 3].map(() => (tab(), focused()));
    expect(forward).toEqual(['b', 'link', 'one']);
    const back = [1, 2, 3].map(() => (tab(true), focused()));
    expect(back).toEqual(['link', 'b', 'one']);
    rerender(<Page open={false} />);
    expect(focused()).toBe('opener');
  });

  it('brings a Tab from outside back in, and only the dialog on top keeps it', () => {
    const { rerender } = render(<Page open />);
    screen.getByText('opener').focus();
    tab();
    expect(focused()).toBe('one');
    rerender(<Page open second />);
    expect(focused()).toBe('inner');
    tab();
    expect(focused()).toBe('inner');
    // Closing the top one hands the focus back inside the first.
    rerender(<Page open />);
    expect(focused()).toBe('one');
  });
});
