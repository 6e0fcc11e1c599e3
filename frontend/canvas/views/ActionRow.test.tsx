import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ActionRow } from './ActionRow';

function setup() {
  const onRoute = vi.fn();
  const onSaveCharacter = vi.fn();
  const onToggleInfo = vi.fn();
  render(
    <div>
      <p>elsewhere</p>
      <ActionRow
        actions={['download', 'animate', 'enhance', 'saveCharacter', 'info']}
        name="shot.png"
        kind="picture"
        download={{ url: '/api/outputs/shot.png', filename: 'shot.png' }}
        onRoute={onRoute}
        onSaveCharacter={onSaveCharacter}
        infoOpen={false}
        onToggleInfo={onToggleInfo}
      />
    </div>,
  );
  return { onRoute, onSaveCharacter, onToggleInfo };
}

describe('action row', () => {
  it('keeps the fixed button order', () => {
    setup();
    const names = screen.getAllByRole('button').map((b) => b.getAttribute('aria-label'));
    expect([screen.getByRole('link').getAttribute('aria-label'), ...names]).toEqual([
      'Download',
      'Animate',
      'Enhance',
      'Save as Character',
      'Info',
    ]);
  });

  it('routes the output with its name and kind', () => {
    const { onRoute } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Enhance' }));
    expect(onRoute).toHaveBeenCalledWith('enhance', 'shot.png', 'picture');
  });

  it('opens the angle picker until an angle is chosen or the button is pressed again', () => {
    const { onSaveCharacter } = setup();
    const button = screen.getByRole('button', { name: 'Save as Character' });
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByText('elsewhere'));
    fireEvent.click(screen.getByText('elsewhere'));
    expect(screen.getAllByRole('menuitem').map((m) => m.textContent)).toEqual(['Front', 'Three-Quarter', 'Back', 'Profile', 'Close-up']);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Back' }));
    expect(onSaveCharacter).toHaveBeenCalledWith('shot.png', 3);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    fireEvent.click(button);
    fireEvent.click(button);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });
});
