import type { MouseEvent } from 'react';
import { Modal } from '../shell/dialogs/Modal';
import { ACKNOWLEDGEMENTS, CATALOGUE_SITE_URL, STYLE_CREDITS } from './acknowledgements';
import { openExternal } from './openExternal';
import styles from './SettingsModal.module.css';

function ExternalLink({ url, className, children }: { url: string; className?: string; children: string }) {
  return (
    <a href={url} className={className} onClick={(e: MouseEvent) => void openExternal(url, e)}>
      {children}
    </a>
  );
}

export function AcknowledgementsModal({ open, onClose }: { open: boolean; onClose: () => void }) {
  return (
    <Modal open={open} onClose={onClose} title="Acknowledgments & Thanks">
      <div className={styles.acknowledgements} data-testid="acknowledgements">
        <p className={styles.help}>
          Ostrelo is built on the shoulders of incredible open-source projects and research. Thank you to every team and contributor.
        </p>
        {ACKNOWLEDGEMENTS.map((group) => (
          <section key={group.category} className={styles.credits}>
            <h4 className={styles.groupTitle}>{group.category}</h4>
            {group.items.map((item) => (
              <div key={item.name} className={styles.credit}>
                <ExternalLink url={item.url}>{item.name}</ExternalLink>
                {item.by && <span className={styles.by}>{item.by}</span>}
              </div>
            ))}
          </section>
        ))}
        <section className={styles.credits}>
          <h4 className={styles.groupTitle}>
            Style LoRAs via <ExternalLink url={CATALOGUE_SITE_URL}>CivitAI</ExternalLink>
          </h4>
          <div className={styles.pills}>
            {STYLE_CREDITS.map((credit) => (
              <ExternalLink key={credit.name} url={credit.url} className={styles.pill}>
                {credit.name}
              </ExternalLink>
            ))}
          </div>
        </section>
      </div>
    </Modal>
  );
}
