import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ZoomPanView } from './ZoomPanView';

function setup(props: { resetKey?: string; disabled?: boolean } = {}) {
  const utils = render(
    <ZoomPanView resetKey={props.resetKey ?? 'a'} disabled={props.disabled}>
      <img alt="pic" />
    </ZoomPanView>,
  );
  const container = utils.container.firstElementChild as HTMLElement;
  const inner = container.firstElementChild as HTMLElement;
  const wheel = (deltaY: number, times = 1) => {
    for (let i = 0; i < times; i++) fireEvent.wheel(container, { deltaY, clientX: 40, clientY: 30 });
  };
  return { ...utils, container, inner, wheel };
}

const pan = (transform: string) => {
  const m = /translate\((-?[\d.e-]+)px, (-?[\d.e-]+)px\)/.exec(transform)!;
  return [Number(m[1]), Number(m[2])];
};

describe('ZoomPanView', () => {
  it('stops the page from scrolling under the wheel', () => {
    const { container } = setup();
    const event = new WheelEvent('wheel', { deltaY: -100, cancelable: true, bubbles: true });
    container.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it('returns to the unzoomed, unpanned fit with the default cursor after as many notches out as in', () => {
    const { container, inner, wheel } = setup();
    wheel(-100, 5);
    expect(Number(container.dataset.zoom)).toBeCloseTo(1.15 ** 5, 9);
    expect(container.style.cursor).toBe('grab');
    wheel(100, 5);
    expect(container.dataset.zoom).toBe('1');
    expect(inner.style.transform).toBe('translate(0px, 0px) scale(1)');
    expect(container.style.cursor).toBe('default');
  });

  it('pans with the middle button only while zoomed in', () => {
    const { container, inner, wheel } = setup();
    fireEvent.mouseDown(container, { button: 1, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(window, { clientX: 50, clientY: 30 });
    fireEvent.mouseUp(window, { button: 1 });
    expect(inner.style.transform).toBe('translate(0px, 0px) scale(1)');

    wheel(-100, 2);
    const before = inner.style.transform;
    fireEvent.mouseDown(container, { button: 1, clientX: 10, clientY: 10 });
    expect(container.style.cursor).toBe('grabbing');
    fireEvent.mouseMove(window, { clientX: 30, clientY: 5 });
    fireEvent.mouseUp(window, { button: 1 });
    const [bx, by] = pan(before);
    const [ax, ay] = pan(inner.style.transform);
    expect(ax - bx).toBeCloseTo(20, 9);
    expect(ay - by).toBeCloseTo(-5, 9);
  });

  it('ignores the wheel while disabled and starts afresh for a new key', () => {
    const { container, wheel, rerender } = setup({ disabled: true });
    wheel(-100, 3);
    expect(container.dataset.zoom).toBe('1');
    rerender(
      <ZoomPanView resetKey="a">
        <img alt="pic" />
      </ZoomPanView>,
    );
    wheel(-100, 3);
    expect(Number(container.dataset.zoom)).toBeGreaterThan(1);
    rerender(
      <ZoomPanView resetKey="b">
        <img alt="pic" />
      </ZoomPanView>,
    );
    expect(container.dataset.zoom).toBe('1');
  });
});
