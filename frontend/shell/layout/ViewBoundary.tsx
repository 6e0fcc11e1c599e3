import { Component, type ErrorInfo, type ReactNode } from 'react';
import styles from './ModePlaceholder.module.css';

interface Props {
  /** Shown in the message and the console, e.g. "image canvas". */
  name: string;
  children: ReactNode;
}

/**
 * Keeps one view's failure inside that view: the rail, header and the other views stay
 * usable. The shell keys it by mode, so switching modes tries the view again.
 */
export class ViewBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error(`[${this.props.name}]`, error, info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className={styles.placeholder} role="alert">
        This view stopped working — see the console for details
      </div>
    );
  }
}
