import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { TrimModal } from './TrimModal';

const events: string[] = [];
beforeEach(() => {
  events.length = 0;
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(async () => void events.push('play'));
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => void events.push('pause'));
  vi.stubGlobal(
    'requestAnimationFrame',
    vi.fn(() => 1),
  );
  vi.stubGlobal(
    'cancelAnimationFrame',
    vi.fn(() => events.push('cancel-frame')),
  );
});

function open(props: Partial<Parameters<typeof TrimModal>[0]> = {}) {
  const onConfirm = vi.fn((s: number, e: number) => events.push(`confirm ${s} ${e}`));
  const onCancel = vi.fn();
  const all = { open: true, videoDuration: 20, videoUrl: '/v.mp4', onConfirm, onCancel, ...props };
  const view = render(<TrimModal {...all} />);
  return { ...view, onConfirm, onCancel, all };
}

const field = (name: 'Start' | 'End') => screen.getByLabelText(name) as HTMLInputElement;

async function typeInto(name: 'Start' | 'End', text: string) {
  await userEvent.clear(field(name));
  await userEvent.type(field(name), `${text}{Enter}`);
}

describe('TrimModal', () => {
  it('a 90 s video with maxClip 60 opens on 0.0..60.0 with the hint', () => {
    open({ videoDuration: 90 });
    expect([field('Start').value, field('End').value]).toEqual(['0.0', '60.0']);
    expect(screen.getByText('60.0s')).toBeInTheDocument();
    expect(screen.getByText('Video is longer than 60s — max clip is 60s.')).toBeInTheDocument();
  });

  it('accepts 1.1..4.1 with a 3 s minimum and confirms those times', async () => {
    open();
    await typeInto('End', '4.1');
    await typeInto('Start', '1.1');
    expect(screen.getByText('3.0s selected')).toBeInTheDocument();
    expect(screen.queryByText(/Minimum clip/)).toBeNull();
    await userEvent.click(screen.getByText('Confirm'));
    expect(events.at(-1)).toBe('confirm 1.1 4.1');
  });

  it.each([
    ['End', '2', ['0.0', '3.0']],
    ['Start', '100', ['17.0', '20.0']],
    ['Start', '1:05', ['17.0', '20.0']],
    ['Start', 'abc', ['0.0', '20.0']],
    ['End', '100', ['0.0', '12.3']],
  ] as const)('typing %s = %j gives %j', async (name, text, expected) => {
    open(text === '100' && name === 'End' ? { videoDuration: 12.37 } : {});
    await typeInto(name, text);
    expect([field('Start').value, field('End').value]).toEqual(expected);
  });

  it.each([
    [2.45, 3, 'confirm 0 2.4'],
    [0.5, 1, 'confirm 0 0.5'],
  ])('a %s s video with a %s s minimum is taken whole, with a note', async (videoDuration, minDuration, confirmed) => {
    open({ videoDuration, minDuration });
    expect(screen.getByText(`Video is shorter than ${minDuration}s — the whole video is used.`)).toBeInTheDocument();
    expect(screen.queryByText(/Minimum clip/)).toBeNull();
    await typeInto('Start', '1');
    await userEvent.click(screen.getByText('Confirm'));
    expect(events.at(-1)).toBe(confirmed);
  });

  it('confirm while the preview plays pauses and ends the loop before onConfirm', async () => {
    open();
    await userEvent.click(screen.getByLabelText('Play trim preview'));
    expect(screen.getByLabelText('Pause')).toBeInTheDocument();
    events.length = 0;
    await userEvent.click(screen.getByText('Confirm'));
    expect(events).toEqual(['cancel-frame', 'pause', 'confirm 0 20']);
  });

  it('dragging the end handle to the far right stops at the span, the start at zero', () => {
    open({ videoDuration: 12.37 });
    const timeline = screen.getByTestId('trim-timeline');
    timeline.getBoundingClientRect = () => ({
      left: 100,
      width: 200,
      top: 0,
      height: 40,
      right: 300,
      bottom: 40,
      x: 100,
      y: 0,
      toJSON: () => ({}),
    });
    fireEvent.mouseDown(screen.getByTestId('trim-handle-start'));
    act(() => void window.dispatchEvent(new MouseEvent('mousemove', { clientX: -500 })));
    fireEvent.mouseUp(window);
    fireEvent.mouseDown(screen.getByTestId('trim-handle-end'));
    act(() => void window.dispatchEvent(new MouseEvent('mousemove', { clientX: 5000 })));
    fireEvent.mouseUp(window);
    expect([field('Start').value, field('End').value]).toEqual(['0.0', '12.3']);
  });

  it('reopening after a confirmed trim starts again from the whole span', async () => {
    const { rerender, all } = open();
    await typeInto('Start', '5');
    rerender(<TrimModal {...all} open={false} />);
    rerender(<TrimModal {...all} open />);
    expect([field('Start').value, field('End').value]).toEqual(['0.0', '20.0']);
  });

  it('Cancel, the close button and Escape (marked handled) call onCancel', async () => {
    const { onCancel } = open();
    await userEvent.click(screen.getByText('Cancel'));
    await userEvent.click(screen.getByLabelText('Close'));
    const notHandled = fireEvent.keyDown(field('Start'), { key: 'Escape' });
    expect(onCancel).toHaveBeenCalledTimes(3);
    expect(notHandled).toBe(false);
  });
});
