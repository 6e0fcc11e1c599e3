import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ImaginePromptBuilder } from '../imagine/ImaginePromptBuilder';
import { buildImaginePrompt, defaultImagineBlocks, type PromptBlock } from './promptBlocks';

function Harness({
  onSubmit,
  onKeyDown = vi.fn(),
  styleKey = 'default',
  cameraAngle = 'default',
}: {
  onSubmit: (b: PromptBlock[]) => void;
  onKeyDown?: () => void;
  styleKey?: string;
  cameraAngle?: string;
}) {
  const [blocks, setBlocks] = useState(defaultImagineBlocks);
  return (
    <>
      <ImaginePromptBuilder
        blocks={blocks}
        onChange={setBlocks}
        styleKey={styleKey}
        cameraAngle={cameraAngle}
        onKeyDown={onKeyDown}
        onSubmit={onSubmit}
      />
      <output data-testid="built">{buildImaginePrompt(blocks)}</output>
      <button type="button">elsewhere</button>
    </>
  );
}

const built = () => screen.getByTestId('built').textContent;

describe('prompt block builder', () => {
  it('Ctrl+Enter in a chip input submits once, with the text just typed', async () => {
    const onSubmit = vi.fn();
    const onKeyDown = vi.fn();
    render(<Harness onSubmit={onSubmit} onKeyDown={onKeyDown} />);
    await userEvent.click(screen.getByText('[Subject]'));
    await userEvent.type(screen.getByLabelText('Subject'), 'a red fox{Control>}{Enter}{/Control}');
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(buildImaginePrompt(onSubmit.mock.calls[0][0])).toBe('a red fox');
    // The press was handled in the chip; the box's handler must not submit it again.
    expect(onKeyDown.mock.calls.filter(([e]) => e.key === 'Enter')).toHaveLength(0);
  });

  it('Escape drops the text, leaving the field keeps it', async () => {
    render(<Harness onSubmit={vi.fn()} />);
    await userEvent.click(screen.getByText('[Mood]'));
    await userEvent.type(screen.getByLabelText('Mood'), 'serene{Escape}');
    expect(built()).toBe('');
    await userEvent.click(screen.getByText('[Mood]'));
    await userEvent.type(screen.getByLabelText('Mood'), 'serene');
    await userEvent.click(screen.getByText('elsewhere'));
    expect(built()).toBe('serene');
  });

  it('adding numbers a kind; removing the added block while editing does not bring it back', async () => {
    render(<Harness onSubmit={vi.fn()} />);
    await userEvent.click(screen.getByLabelText('Add another Subject'));
    const input = await screen.findByLabelText('Subject 2');
    expect(screen.getByText('[Subject 1]')).toBeInTheDocument();
    await userEvent.type(input, 'ghost');
    await userEvent.click(screen.getByLabelText('Remove Subject 2'));
    await userEvent.click(screen.getByText('elsewhere'));
    expect(screen.getByText('[Subject]')).toBeInTheDocument();
    expect(built()).toBe('');
    expect(screen.queryByTitle('Remove')).toBeNull();
  });

  it('a real style and any camera angle disable their chips, which keep no add button', () => {
    render(<Harness onSubmit={vi.fn()} styleKey="custom_ink" cameraAngle="" />);
    expect(screen.getByTitle('Controlled by Style below')).toHaveTextContent('[Style]');
    expect(screen.getByTitle('Controlled by Camera below')).toHaveTextContent('[Camera]');
    expect(screen.queryByLabelText('Add another Style')).toBeNull();
    expect(screen.queryByLabelText('Add another Camera')).toBeNull();
  });
});
