// A seed field that holds only what the server takes, and says why when it keeps a keystroke out.
import { useState } from 'react';
import { seedEntry } from '../shell/format';

export interface SeedField {
  /** Spread on the text input. */
  input: {
    type: 'text';
    inputMode: 'numeric';
    autoComplete: 'off';
    value: string;
    onChange: (event: { target: { value: string } }) => void;
  };
  /** The word to show beside the field, or null: it stays until the field is emptied. */
  note: string | null;
  /** Empties the field (a random seed) and its word. */
  clear: () => void;
}

export function useSeedField(value: string, onChange: (text: string) => void): SeedField {
  const [note, setNote] = useState<string | null>(null);
  return {
    input: {
      type: 'text',
      inputMode: 'numeric',
      autoComplete: 'off',
      value,
      onChange: (event) => {
        const entry = seedEntry(event.target.value, value);
        if (entry.note || entry.text === '') setNote(entry.note);
        if (entry.text !== value) onChange(entry.text);
      },
    },
    note,
    clear: () => {
      setNote(null);
      onChange('');
    },
  };
}
