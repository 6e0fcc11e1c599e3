import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DurationStep } from './DurationStep';
import { ShotCard } from './ShotCard';

const shot = { shot_number: 2, image_prompt: 'a lighthouse', recommended_duration: 4 };

function editDuration(typed: string) {
  const onDurationChange = vi.fn();
  render(<ShotCard shot={shot} isGenerating={false} onDurationChange={onDurationChange} />);
  fireEvent.click(screen.getByTitle('Click to edit duration'));
  const field = screen.getByRole('spinbutton');
  fireEvent.change(field, { target: { value: typed } });
  fireEvent.keyDown(field, { key: 'Enter' });
  return onDurationChange;
}

describe('a shot length kept to what a shot holds says so', () => {
  it('700 s saves 600 s and says that 600 s is the most', () => {
    expect(editDuration('700')).toHaveBeenCalledWith(2, 600);
    expect(screen.getByRole('status')).toHaveTextContent('600 s is the most');
  });

  it('a length within the bounds saves as typed, with no word', () => {
    expect(editDuration('12')).toHaveBeenCalledWith(2, 12);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('the word goes when the length is edited again', () => {
    editDuration('700');
    fireEvent.click(screen.getByTitle('Click to edit duration'));
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('a custom film length out of bounds says so', () => {
  it.each([
    ['301', false],
    ['9', false],
    ['45', true],
  ])('%s selects: %s', (typed, selects) => {
    const onSelect = vi.fn();
    render(
      <DurationStep
        durations={[{ seconds: 30, label: '30s' }] as never}
        selected={null}
        onSelect={onSelect}
        onGenerate={() => undefined}
        loading={false}
      />,
    );
    const field = screen.getByLabelText('Custom seconds');
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onSelect).toHaveBeenCalledTimes(selects ? 1 : 0);
    expect(screen.queryByRole('status')?.textContent ?? null).toBe(selects ? null : 'A custom length is 10 to 300 whole seconds');
    expect(field).toHaveValue(Number(typed));
  });
});
