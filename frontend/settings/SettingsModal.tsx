import { useEffect, type ReactNode } from 'react';
import { Modal } from '../shell/dialogs/Modal';
import { useI18n } from '../shell/i18n';
import { useQueueStore, useSettingsStore, useUiStore, type ThemeSetting } from '../shell/stores';
import { Toggle } from '../widgets';
import { AcknowledgementsModal } from './AcknowledgementsModal';
import { DependencyList } from './DependencyList';
import { MissingModels } from './MissingModels';
import { ModelInventory } from './ModelInventory';
import { openExternal } from './openExternal';
import { applyDisabled, tokenButton, useSettingsDialogStore } from './settingsDialogStore';
import styles from './SettingsModal.module.css';
import { supportPageUrl } from './supportPage';

export const LANGUAGES = [
  { code: 'en', label: 'English' },
  { code: 'it', label: 'Italiano' },
  { code: 'es', label: 'Español' },
  { code: 'fr', label: 'Français' },
  { code: 'de', label: 'Deutsch' },
] as const;

const THEMES: readonly { value: ThemeSetting; labelKey: string }[] = [
  { value: 'system', labelKey: 'settings.system' },
  { value: 'dark', labelKey: 'settings.dark' },
  { value: 'light', labelKey: 'settings.light' },
];

function Group({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <section className={styles.group}>
      {title && <h3 className={styles.groupTitle}>{title}</h3>}
      {children}
    </section>
  );
}

/** The studio's one settings dialog, mounted by the shell for the page's life. */
export function SettingsModal() {
  const open = useUiStore((s) => s.settingsOpen);
  const setSettingsOpen = useUiStore((s) => s.setSettingsOpen);
  const loadOnOpen = useSettingsDialogStore((s) => s.loadOnOpen);
  const acknowledgementsOpen = useSettingsDialogStore((s) => s.acknowledgementsOpen);
  const setAcknowledgementsOpen = useSettingsDialogStore((s) => s.setAcknowledgementsOpen);
  const { t } = useI18n();

  useEffect(() => {
    if (open) void loadOnOpen();
  }, [open, loadOnOpen]);

  return (
    <>
      <Modal open={open} onClose={() => setSettingsOpen(false)} title={t('settings.title')}>
        <div className={styles.body} data-testid="settings-dialog">
          <PageSettings />
          <SaveLocation />
          <Group title={t('settings.system')}>
            <ComponentCheck />
            <MissingModels />
          </Group>
          <InventoryGroup />
          <Group title="Styles">
            <NsfwToggle />
            <TokenField />
          </Group>
          <button type="button" className={styles.wide} onClick={() => setAcknowledgementsOpen(true)}>
            Acknowledgments &amp; Thanks
          </button>
          {supportPageUrl && (
            <button type="button" className={styles.support} onClick={(e) => void openExternal(supportPageUrl, e)}>
              Support the maker of Ostrelo
            </button>
          )}
        </div>
      </Modal>
      <AcknowledgementsModal open={open && acknowledgementsOpen} onClose={() => setAcknowledgementsOpen(false)} />
    </>
  );
}

function PageSettings() {
  const { t } = useI18n();
  const settings = useSettingsStore();
  const styleList = useQueueStore((s) => s.styles);
  const aspectRatios = useQueueStore((s) => s.aspectRatios);
  return (
    <>
      <Group>
        <label className={styles.field}>
          <span className={styles.label}>{t('settings.language')}</span>
          <select className={styles.select} value={settings.language} onChange={(e) => settings.setLanguage(e.target.value)}>
            {LANGUAGES.map((language) => (
              <option key={language.code} value={language.code}>
                {language.label}
              </option>
            ))}
          </select>
        </label>
      </Group>
      <Group title={t('settings.theme')}>
        <div className={styles.row}>
          <span className={styles.label}>{t('settings.appearance')}</span>
          <div className={styles.segments} role="group" aria-label={t('settings.appearance')}>
            {THEMES.map((theme) => (
              <button
                key={theme.value}
                type="button"
                aria-pressed={settings.theme === theme.value}
                className={settings.theme === theme.value ? `${styles.segment} ${styles.active}` : styles.segment}
                onClick={() => settings.setTheme(theme.value)}
              >
                {t(theme.labelKey)}
              </button>
            ))}
          </div>
        </div>
      </Group>
      <Group title={t('settings.generation')}>
        <Toggle
          checked={settings.enhancePrompt}
          onChange={settings.setEnhancePrompt}
          label={t('settings.promptEnhance')}
          sublabel={t('settings.promptEnhanceSub')}
        />
        <label className={styles.field}>
          <span className={styles.label}>{t('settings.defaultStyle')}</span>
          <select className={styles.select} value={settings.defaultStyle} onChange={(e) => settings.setDefaultStyle(e.target.value)}>
            {styleList.map((style) => (
              <option key={style.key} value={style.key}>
                {style.name}
              </option>
            ))}
          </select>
        </label>
        <label className={styles.field}>
          <span className={styles.label}>{t('settings.defaultAspectRatio')}</span>
          <select
            className={styles.select}
            value={settings.defaultAspectRatio}
            onChange={(e) => settings.setDefaultAspectRatio(e.target.value)}
          >
            {aspectRatios.map((ratio) => (
              <option key={ratio.key} value={ratio.key}>
                {ratio.key}
              </option>
            ))}
          </select>
        </label>
      </Group>
      <Group title={t('settings.interface')}>
        <Toggle
          checked={settings.reduceMotion}
          onChange={settings.setReduceMotion}
          label={t('settings.reduceMotion')}
          sublabel={t('settings.reduceMotionSub')}
        />
      </Group>
    </>
  );
}

function SaveLocation() {
  const { t } = useI18n();
  const state = useSettingsDialogStore();
  return (
    <Group title={t('settings.storage')}>
      <label className={styles.label} htmlFor="settings-folder">
        {t('settings.saveLocation')}
      </label>
      <div className={styles.folderRow}>
        <input
          id="settings-folder"
          className={styles.folder}
          spellCheck={false}
          placeholder="Absolute path…"
          value={state.folderField}
          onChange={(e) => state.setFolderField(e.target.value)}
        />
        <button type="button" className={styles.button} disabled={state.folderBusy} onClick={() => void state.browseFolder()}>
          {t('settings.browse')}
        </button>
        <button type="button" className={styles.button} disabled={applyDisabled(state)} onClick={() => void state.applyFolder()}>
          {state.folderBusy ? '...' : t('settings.apply')}
        </button>
      </div>
      {state.folderError && (
        <p className={styles.error} role="alert">
          {state.folderError}
        </p>
      )}
    </Group>
  );
}

function ComponentCheck() {
  const { t } = useI18n();
  const checking = useSettingsDialogStore((s) => s.checking);
  const checks = useSettingsDialogStore((s) => s.checks);
  const checkComponents = useSettingsDialogStore((s) => s.checkComponents);
  return (
    <>
      <button type="button" className={styles.wide} disabled={checking} onClick={() => void checkComponents()}>
        {checking ? t('settings.checking') : t('settings.checkComponents')}
      </button>
      {checks && <DependencyList checks={checks} />}
    </>
  );
}

function InventoryGroup() {
  const status = useSettingsDialogStore((s) => s.modelStatus);
  const loading = useSettingsDialogStore((s) => s.inventoryLoading);
  const expanded = useSettingsDialogStore((s) => s.inventoryOpen);
  const setOpen = useSettingsDialogStore((s) => s.setInventoryOpen);
  const refresh = useSettingsDialogStore((s) => s.refreshInventory);
  return (
    <Group>
      <ModelInventory
        data={status}
        loading={loading}
        expanded={expanded}
        onToggleExpand={() => setOpen(!expanded)}
        onRefresh={() => void refresh()}
      />
    </Group>
  );
}

function NsfwToggle() {
  const showNsfw = useSettingsStore((s) => s.showNsfw);
  const setShowNsfw = useSettingsStore((s) => s.setShowNsfw);
  return (
    <Toggle
      checked={showNsfw}
      onChange={setShowNsfw}
      label="Show NSFW results"
      sublabel="NSFW content is always blurred until revealed per item"
    />
  );
}

function TokenField() {
  const state = useSettingsDialogStore();
  const button = tokenButton(state);
  return (
    <div className={styles.token}>
      <label className={styles.label} htmlFor="settings-token">
        CivitAI API Token
      </label>
      <p className={styles.help}>Required to download most styles. Create one in the account settings of the CivitAI site.</p>
      <div className={styles.folderRow}>
        <input
          id="settings-token"
          type="password"
          className={styles.folder}
          autoComplete="off"
          spellCheck={false}
          placeholder={state.tokenSaved ? '••••••••  (token saved)' : 'Paste your CivitAI API key…'}
          value={state.tokenField}
          onChange={(e) => state.setTokenField(e.target.value)}
        />
        <button type="button" className={styles.button} disabled={button.disabled} onClick={() => void state.saveToken()}>
          {button.label}
        </button>
      </div>
    </div>
  );
}
