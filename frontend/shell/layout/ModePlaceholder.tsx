import styles from './ModePlaceholder.module.css';

/** Stands in for a canvas or panel whose subsystem is not built yet. */
export function placeholderFor(name: string) {
  function Placeholder() {
    return (
      <div className={styles.placeholder} data-placeholder={name}>
        {name}
      </div>
    );
  }
  Placeholder.displayName = `Placeholder(${name})`;
  return Placeholder;
}
