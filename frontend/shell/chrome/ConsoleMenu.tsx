import { AnimatePresence, m } from '../motion';
import { useCallback, useLayoutEffect, useRef } from 'react';
import { countOf } from '../format';
import { useUiStore } from '../stores/uiStore';
import { TerminalIcon } from './chromeIcons';
import { useDropdownDismiss } from './useDropdownDismiss';
import styles from './Dropdown.module.css';

/** Lines closer than this to the bottom count as "at the bottom": the list then follows new lines. */
export const STICK_THRESHOLD_PX = 32;

export function ConsoleMenu() {
  const open = useUiStore((state) => state.consoleOpen);
  const logs = useUiStore((state) => state.consoleLogs);
  const toggleConsole = useUiStore((state) => state.toggleConsole);
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const stick = useRef(true);

  const close = useCallback(() => {
    if (useUiStore.getState().consoleOpen) useUiStore.getState().toggleConsole();
  }, []);
  useDropdownDismiss(open, close, button, panel);

  useLayoutEffect(() => {
    const element = list.current;
    if (open && element && stick.current) element.scrollTop = element.scrollHeight;
  }, [open, logs.length]);

  return (
    <div className={styles.anchor}>
      <button ref={button} type="button" className={styles.trigger} aria-label="Console" aria-expanded={open} onClick={toggleConsole}>
        <TerminalIcon />
      </button>
      <AnimatePresence>
        {open && (
          <m.div
            ref={panel}
            className={`${styles.dropdown} ${styles.console}`}
            initial={{ opacity: 0, y: -8 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: -8 }}
            transition={{ duration: 0.15 }}
          >
            <div className={styles.heading}>
              <span>Console</span>
              <span className={styles.count}>{countOf(logs.length, 'line')}</span>
            </div>
            <div
              ref={list}
              className={styles.consoleList}
              onScroll={(event) => {
                const el = event.currentTarget;
                stick.current = el.scrollHeight - el.scrollTop - el.clientHeight < STICK_THRESHOLD_PX;
              }}
            >
              {logs.length === 0 ? (
                <div className={styles.empty}>No log output yet</div>
              ) : (
                logs.map((line, index) => (
                  <div key={index} className={styles.logLine} data-level={line.level}>
                    {line.message}
                  </div>
                ))
              )}
            </div>
          </m.div>
        )}
      </AnimatePresence>
    </div>
  );
}
