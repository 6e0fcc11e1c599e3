import { Component, type ErrorInfo, type ReactNode } from 'react';
import styles from './ModePlaceholder.module.css';

interface Props {
  /** Shown in the console, e.g. "image canvas". */
  name: string;
  children: ReactNode;
  /** A change of this value tries the failed view again without remounting a working one. */
  resetKey?: string;
  /** Places the failure notice where the view stood (a grid slot, a bar). */
  fallbackClassName?: string;
}

/**
 * Keeps one view's failure inside that view: the rail, header and the other views stay
 * usable. The canvas and panel are keyed by mode, so switching modes tries them again.
 */
export class ViewBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error(`[${this.props.name}]`, error, info.componentStack);
  }

  componentDidUpdate(previous: Props) {
    if (this.state.failed && previous.resetKey !== this.props.resetKey) this.setState({ failed: false });
  }

  render() {
    if (!this.state.failed) return this.props.children;
    const className = this.props.fallbackClassName ? `${styles.placeholder} ${this.props.fallbackClassName}` : styles.placeholder;
    return (
      <div className={className} role="alert" data-failed-view={this.props.name}>
        This view stopped working — see the console for details
      </div>
    );
  }
}
