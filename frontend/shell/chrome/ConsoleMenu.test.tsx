import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useUiStore } from '../stores/uiStore';
import { ConsoleMenu } from './ConsoleMenu';

/** jsdom does no layout: give the list a fixed geometry whose scroll height follows its lines. */
function fakeGeometry(list: HTMLElement) {
  Object.defineProperty(list, 'clientHeight', { configurable: true, value: 200 });
  Object.defineProperty(list, 'scrollHeight', { configurable: true, get: () => list.children.length * 20 });
}

const addLines = (count: number) =>
  act(() => {
    for (let i = 0; i < count; i++) useUiStore.getState().addConsoleLine({ level: 'info', message: `line ${i}` });
  });

beforeEach(() => useUiStore.setState({ consoleOpen: false, consoleLogs: [] }));

describe('console menu', () => {
  it('shows an empty note, then lines coloured by level', () => {
    render(<ConsoleMenu />);
    fireEvent.click(screen.getByRole('button', { name: 'Console' }));
    expect(screen.getByText('No log output yet')).toBeInTheDocument();
    act(() => useUiStore.getState().addConsoleLine({ level: 'error', message: '<b>boom</b>' }));
    const line = screen.getByText('<b>boom</b>');
    expect(line).toHaveAttribute('data-level', 'error');
    expect(screen.getByText('1 line')).toBeInTheDocument();
  });

  it('follows new lines at the bottom and stays put when scrolled up', () => {
    useUiStore.setState({ consoleOpen: true });
    addLines(20);
    render(<ConsoleMenu />);
    const list = screen.getByText('line 0').parentElement!;
    fakeGeometry(list);
    addLines(5);
    expect(list.scrollTop).toBe(500);
    list.scrollTop = 100;
    fireEvent.scroll(list);
    addLines(5);
    expect(list.scrollTop).toBe(100);
    list.scrollTop = 600 - 200 - 31;
    fireEvent.scroll(list);
    addLines(1);
    expect(list.scrollTop).toBe(620);
  });

  it('closes on Escape and on a press outside, not on a press inside', () => {
    render(
      <>
        <ConsoleMenu />
        <p>elsewhere</p>
      </>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Console' }));
    fireEvent.mouseDown(screen.getByText('Console'));
    expect(useUiStore.getState().consoleOpen).toBe(true);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(useUiStore.getState().consoleOpen).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Console' }));
    fireEvent.mouseDown(screen.getByText('elsewhere'));
    expect(useUiStore.getState().consoleOpen).toBe(false);
  });
});
