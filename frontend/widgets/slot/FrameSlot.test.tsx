// The frame slot from the keyboard: its menu opens on Enter, Space or the down arrow, the arrows
// and Tab walk its items, and closing hands the focus back to the slot.
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { FrameSlot } from './FrameSlot';
import type { MediaSlot } from './useMediaSlot';

function emptySlot() {
  const slot = { value: null, uploading: false, openPicker: vi.fn(), chooseFile: vi.fn(), clear: vi.fn(), upload: vi.fn() };
  render(
    <>
      <FrameSlot label="First" slot={slot as unknown as MediaSlot<{ previewUrl: string }>} />
      <button type="button">after</button>
    </>,
  );
  return slot;
}

const slotButton = () => screen.getByRole('button', { name: 'Add first frame' });
const item = (name: string) => screen.getByRole('menuitem', { name });
const menu = () => screen.queryByRole('menu');

async function openWith(key: string) {
  slotButton().focus();
  await userEvent.keyboard(key);
  expect(menu()).not.toBeNull();
}

describe('FrameSlot from the keyboard', () => {
  it.each([
    ['Enter', '{Enter}', 'Gallery', 'openPicker'],
    ['Space', ' ', 'Upload', 'chooseFile'],
  ] as const)('%s opens the menu and acts on an item', async (_, key, name, call) => {
    const slot = emptySlot();
    await openWith(key);
    expect(item('Gallery')).toHaveFocus();
    if (name === 'Upload') await userEvent.keyboard('{ArrowDown}');
    expect(item(name)).toHaveFocus();
    await userEvent.keyboard(key);
    expect(slot[call]).toHaveBeenCalledTimes(1);
    expect(menu()).toBeNull();
    expect(slotButton()).toHaveFocus();
  });

  it('the arrows wrap round the items; Home and End reach the ends', async () => {
    emptySlot();
    await openWith('{ArrowDown}');
    const walk: string[] = [];
    for (const key of ['{ArrowDown}', '{ArrowDown}', '{ArrowDown}', '{ArrowUp}', '{End}', '{Home}']) {
      await userEvent.keyboard(key);
      walk.push(document.activeElement?.textContent ?? '');
    }
    expect(walk).toEqual(['Upload', 'Cancel', 'Gallery', 'Cancel', 'Cancel', 'Gallery']);
  });

  it('Escape closes the menu back onto the slot; a Tab past the last item closes it too', async () => {
    emptySlot();
    await openWith('{Enter}');
    await userEvent.keyboard('{Escape}');
    expect(menu()).toBeNull();
    expect(slotButton()).toHaveFocus();
    await userEvent.keyboard('{Enter}');
    await userEvent.tab();
    await userEvent.tab();
    expect(item('Cancel')).toHaveFocus();
    await userEvent.tab();
    expect(screen.getByRole('button', { name: 'after' })).toHaveFocus();
    expect(menu()).toBeNull();
  });
});
