import type { KeyboardEvent } from 'react';

/**
 * What a card needs to be pressed as a whole, by the pointer or by Enter and Space, while it
 * holds buttons of its own (a key press on one of those is theirs). Where a double click edits
 * it, F2 does so from the keyboard.
 */
export function pressable(onPress: () => void, onEdit?: () => void) {
  return {
    role: 'button',
    tabIndex: 0,
    onClick: onPress,
    onDoubleClick: onEdit,
    onKeyDown: (e: KeyboardEvent) => {
      if (e.target !== e.currentTarget) return;
      const act = e.key === 'Enter' || e.key === ' ' ? onPress : e.key === 'F2' ? onEdit : undefined;
      if (!act) return;
      // Space would scroll the list the card stands in.
      e.preventDefault();
      act();
    },
  } as const;
}
