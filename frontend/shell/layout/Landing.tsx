import { EditorEntry } from '../chrome/EditorEntry';
import { SettingsIcon } from '../chrome/chromeIcons';
import { useI18n } from '../i18n/context';
import { useUiStore } from '../stores/uiStore';
import { entryGroups, preloadModeViews } from './modeConfig';
import { useLeaving } from './useLeaving';
import styles from './Landing.module.css';

export function Landing() {
  const { t } = useI18n();
  const setMode = useUiStore((state) => state.setMode);
  const setShowLanding = useUiStore((state) => state.setShowLanding);
  const setSettingsOpen = useUiStore((state) => state.setSettingsOpen);
  const leaving = useLeaving(250);

  return (
    <div className={styles.landing} data-testid="landing" data-leaving={leaving || undefined} data-dialog-underlay>
      <div className={styles.top}>
        <EditorEntry
          testId="landing-open-editor"
          onOpen={() => {
            setMode('fiskarel');
            setShowLanding(false);
          }}
        />
        <button
          type="button"
          className={styles.settings}
          title={t('nav.settings')}
          aria-label={t('nav.settings')}
          onClick={() => setSettingsOpen(true)}
        >
          <SettingsIcon size={16} />
        </button>
      </div>
      <div className={styles.centre}>
        <h1 className={styles.title}>Ostrelo</h1>
        <p className={styles.subtitle}>{t('landing.subtitle')}</p>
        {entryGroups().map((group) => (
          <section key={group.category} className={styles.group} data-category={group.category}>
            <h2 className={styles.groupTitle}>{t(`landing.group.${group.category}`)}</h2>
            <div className={styles.cards}>
              {group.entries.map(({ mode, config, entry: { icon: Icon, descriptionKey } }) => (
                <button
                  key={mode}
                  type="button"
                  className={styles.card}
                  data-mode={mode}
                  onClick={() => {
                    preloadModeViews(mode);
                    setMode(mode);
                    setShowLanding(false);
                  }}
                >
                  <Icon size={20} />
                  <span className={styles.cardLabel}>{t(config.titleKey)}</span>
                  <span className={styles.cardDesc}>{t(descriptionKey)}</span>
                </button>
              ))}
            </div>
          </section>
        ))}
      </div>
    </div>
  );
}
