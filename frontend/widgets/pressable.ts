import type { KeyboardEvent } from 'react';

/**
 * The key pressed on a card itself (not on a button inside it): Enter and Space press it, F2
 * edits it as a double click does; null for other keys. An answered key does nothing else
 * (Space would scroll the list the card stands in).
 */
export function cardKey(e: KeyboardEvent): 'press' | 'edit' | null {
  if (e.target !== e.currentTarget) return null;
  const key = e.key === 'Enter' || e.key === ' ' ? 'press' : e.key === 'F2' ? 'edit' : null;
  if (key) e.preventDefault();
  return key;
}

/**
 * What a card needs to be pressed as a whole, by the pointer or by Enter and Space, while it
 * holds buttons of its own (a key press on one of those is theirs).
 */
export function pressable(onPress: () => void, onEdit?: () => void) {
  return {
    role: 'button',
    tabIndex: 0,
    onClick: onPress,
    onDoubleClick: onEdit,
    onKeyDown: (e: KeyboardEvent) => {
      const key = cardKey(e);
      if (key === 'press') onPress();
      else if (key === 'edit') onEdit?.();
    },
  } as const;
}
