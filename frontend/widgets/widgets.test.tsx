import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { OutputRecord } from '../shell/api/types';
import { GalleryPicker } from './GalleryPicker';
import { GuideSection } from './GuideSection';
import { pressable } from './pressable';
import { Toggle } from './Toggle';

describe('Toggle', () => {
  it.each([
    ['the switch', () => screen.getByRole('switch')],
    ['the label text', () => screen.getByText('Prompt enhancement')],
    ['the sublabel', () => screen.getByText('Adds detail')],
  ])('a click on %s calls onChange once with the new value', async (_n, target) => {
    const onChange = vi.fn();
    render(<Toggle checked={false} onChange={onChange} label="Prompt enhancement" sublabel="Adds detail" />);
    await userEvent.click(target());
    expect(onChange.mock.calls).toEqual([[true]]);
  });

  it('reports its state and shows only the switch without texts', () => {
    const { container } = render(<Toggle checked onChange={() => undefined} />);
    expect(screen.getByRole('switch')).toHaveAttribute('aria-checked', 'true');
    expect(container.querySelectorAll('span span')).toHaveLength(0);
    expect(container.textContent).toBe('');
  });
});

it('GuideSection is closed after every mount', async () => {
  const guide = () =>
    render(
      <GuideSection>
        <p>Help text</p>
      </GuideSection>,
    );
  const first = guide();
  await userEvent.click(screen.getByText('common.guide'));
  expect(first.container.querySelector('details')).toHaveAttribute('open');
  first.unmount();
  const second = guide();
  expect(second.container.querySelector('details')).not.toHaveAttribute('open');
});

describe('GalleryPicker', () => {
  const outputs = (n: number, type: OutputRecord['type']): OutputRecord[] =>
    Array.from({ length: n }, (_, i) => ({
      filename: `out_${i}.${type === 'audio' ? 'wav' : 'png'}`,
      type,
      submode: i === 0 ? 'music' : undefined,
    }));

  it('pages images by 15 and the count outlives closing', async () => {
    const props = { title: 'Pick', items: outputs(40, 'image'), mediaType: 'image' as const, onSelect: vi.fn(), onClose: vi.fn() };
    const { rerender } = render(<GalleryPicker open {...props} />);
    const tiles = () => screen.getAllByRole('img').length;
    expect(tiles()).toBe(15);
    await userEvent.click(screen.getByText('Load more'));
    expect(tiles()).toBe(30);
    rerender(<GalleryPicker open={false} {...props} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender(<GalleryPicker open {...props} />);
    expect(tiles()).toBe(30);
    await userEvent.click(screen.getByText('Load more'));
    expect(tiles()).toBe(40);
    expect(screen.queryByText('Load more')).toBeNull();
  });

  it('lists every audio row at once with its sub-mode tag', () => {
    render(<GalleryPicker open title="Audio" items={outputs(40, 'audio')} mediaType="audio" onSelect={vi.fn()} onClose={vi.fn()} />);
    expect(screen.getAllByRole('button', { name: /out_/ })).toHaveLength(40);
    expect(screen.getByText('music')).toBeInTheDocument();
  });

  it('a pick calls onSelect, then onClose; the overlay calls only onClose; the dialog nothing', async () => {
    const calls: string[] = [];
    const items = outputs(2, 'image');
    render(
      <GalleryPicker
        open
        title="Pick"
        items={items}
        mediaType="image"
        onSelect={(item) => calls.push(`select ${item.filename}`)}
        onClose={() => calls.push('close')}
      />,
    );
    fireEvent.click(screen.getByRole('dialog'));
    expect(calls).toEqual([]);
    await userEvent.click(screen.getByTitle('out_1.png'));
    expect(calls).toEqual(['select out_1.png', 'close']);
    fireEvent.click(screen.getByTestId('gallery-picker'));
    expect(calls).toEqual(['select out_1.png', 'close', 'close']);
  });

  it('shows the empty text, or its own default', () => {
    const { rerender } = render(
      <GalleryPicker
        open
        title="x"
        items={[]}
        mediaType="video"
        emptyMessage="No videos generated yet."
        onSelect={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    expect(screen.getByText('No videos generated yet.')).toBeInTheDocument();
    rerender(<GalleryPicker open title="x" items={[]} mediaType="video" onSelect={vi.fn()} onClose={vi.fn()} />);
    expect(screen.getByText('No items in gallery yet')).toBeInTheDocument();
  });
});

describe('pressable', () => {
  function Card({ onOpen, onStar, onEdit }: { onOpen: () => void; onStar: () => void; onEdit: () => void }) {
    return (
      <div aria-label="card" {...pressable(onOpen, onEdit)}>
        <button
          type="button"
          onClick={(e) => {
            // As the cards' own buttons do: their click is not the card's.
            e.stopPropagation();
            onStar();
          }}
        >
          star
        </button>
      </div>
    );
  }

  it.each([
    ['Enter on the card', 'card', '{Enter}', [1, 0, 0]],
    ['Space on the card', 'card', ' ', [1, 0, 0]],
    ['F2 on the card', 'card', '{F2}', [0, 0, 1]],
    ['another key on the card', 'card', 'a', [0, 0, 0]],
    ['Enter on a button inside', 'star', '{Enter}', [0, 1, 0]],
    ['Space on a button inside', 'star', ' ', [0, 1, 0]],
    ['F2 on a button inside', 'star', '{F2}', [0, 0, 0]],
  ])('%s', async (_, target, key, calls) => {
    const [onOpen, onStar, onEdit] = [vi.fn(), vi.fn(), vi.fn()];
    render(<Card onOpen={onOpen} onStar={onStar} onEdit={onEdit} />);
    screen.getByRole('button', { name: target }).focus();
    await userEvent.keyboard(key);
    expect([onOpen, onStar, onEdit].map((f) => f.mock.calls.length)).toEqual(calls);
  });
});
