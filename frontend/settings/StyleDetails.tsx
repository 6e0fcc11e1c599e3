import { useState } from 'react';
import type { CatalogueStyle, InstalledStyle } from '../shell/api/types';
import { useI18n } from '../shell/i18n';
import { DownloadState } from './CatalogueSection';
import { descriptionText } from './model/description';
import { formatCount } from './model/catalogue';
import { openExternal } from './openExternal';
import { BaseModelChip, EyeButton, WordChips } from './StyleChips';
import { StrengthSlider } from './StyleDialogs';
import { StyleOverlay } from './StyleOverlay';
import { StyleThumb } from './StyleThumb';
import { useStyles } from './StylesContext';
import styles from './StylesView.module.css';

function CatalogueLink({ url }: { url?: string }) {
  if (!url) return null;
  return (
    <a className={styles.link} href={url} onClick={(e) => void openExternal(url, e)}>
      View on CivitAI
    </a>
  );
}

function Description({ html }: { html?: string }) {
  const text = descriptionText(html);
  return text ? <p className={styles.description}>{text}</p> : null;
}

export function InstalledDetail({ style, onRemove }: { style: InstalledStyle; onRemove: () => void }) {
  const { t } = useI18n();
  const close = useStyles((s) => s.openInstalledDetail);
  const setStrength = useStyles((s) => s.setStrength);
  const [editing, setEditing] = useState<number | null>(null);
  const save = async (value: number) => {
    await setStrength(style.key, value);
    setEditing(null);
  };
  return (
    <StyleOverlay label={style.name} wide onClose={() => close(null)}>
      <div className={styles.detail} data-testid="installed-detail">
        <div className={styles.detailPicture}>
          <StyleThumb url={style.thumbnail_url} empty="text" lazy={false} />
        </div>
        <div className={styles.detailInfo}>
          <h3 className={styles.dialogTitle}>{style.name}</h3>
          {(style.size_mb ?? 0) > 0 && <span className={styles.creator}>{style.size_mb} MB</span>}
          <BaseModelChip name={style.base_model} />
          <Description html={style.description} />
          {(style.trigger_words?.length ?? 0) > 0 && (
            <div className={styles.detailBlock}>
              <h4 className={styles.blockTitle}>Trigger words</h4>
              <WordChips words={style.trigger_words ?? []} />
            </div>
          )}
          {style.prompt_sample && (
            <div className={styles.detailBlock}>
              <h4 className={styles.blockTitle}>Sample prompt</h4>
              <p className={styles.description}>{style.prompt_sample}</p>
            </div>
          )}
          <div className={styles.detailBlock}>
            <h4 className={styles.blockTitle}>Strength</h4>
            {editing === null ? (
              <button type="button" className={styles.footerButton} onClick={() => setEditing(style.strength)}>
                {style.strength.toFixed(2)}
              </button>
            ) : (
              <div className={styles.strengthEditor}>
                <StrengthSlider value={editing} onChange={setEditing} />
                <button type="button" className={styles.footerButton} onClick={() => void save(editing)}>
                  Save
                </button>
              </div>
            )}
          </div>
          <CatalogueLink url={style.civitai_url} />
          <button
            type="button"
            className={`${styles.footerButton} ${styles.danger}`}
            onClick={() => {
              close(null);
              onRemove();
            }}
          >
            {t('styles.remove')}
          </button>
        </div>
      </div>
    </StyleOverlay>
  );
}

export function CatalogueDetail({ style, sample, onDownload }: { style: CatalogueStyle; sample: number; onDownload: () => void }) {
  const openDetail = useStyles((s) => s.openCatalogueDetail);
  const revealed = useStyles((s) => s.revealed.has(style.id));
  const toggleReveal = useStyles((s) => s.toggleReveal);
  // The listed copy knows whether the style has been installed meanwhile.
  const current = useStyles((s) => s.listing.results.find((r) => r.id === style.id)) ?? style;
  const samples = style.sample_images ?? [];
  const shown = samples[sample];
  // The settings promise that NSFW pictures stay blurred until revealed, here as on the card.
  const blurred = style.nsfw === true && !revealed;
  return (
    <StyleOverlay label={style.name} wide onClose={() => openDetail(null)}>
      <div className={styles.detail} data-testid="catalogue-detail">
        <div className={styles.detailPicture}>
          <div className={styles.thumbBox}>
            <StyleThumb url={shown ? shown.url || style.thumbnail_url : style.thumbnail_url} blurred={blurred} empty="text" lazy={false} />
            {style.nsfw && <EyeButton revealed={revealed} onToggle={() => toggleReveal(style.id)} />}
          </div>
          {samples.length >= 2 && (
            <div className={styles.samples}>
              {samples.map((item, index) => (
                <button
                  key={`${item.url}-${index}`}
                  type="button"
                  aria-label={`Sample ${index + 1}`}
                  aria-pressed={index === sample}
                  className={index === sample ? `${styles.sample} ${styles.sampleOn}` : styles.sample}
                  onClick={() => openDetail(style, index)}
                >
                  <StyleThumb url={item.url || style.thumbnail_url} blurred={blurred} />
                </button>
              ))}
            </div>
          )}
          {shown?.prompt && (
            <div className={styles.detailBlock}>
              <h4 className={styles.blockTitle}>Sample prompt</h4>
              <p className={styles.description}>{shown.prompt}</p>
            </div>
          )}
        </div>
        <div className={styles.detailInfo}>
          <h3 className={styles.dialogTitle}>{style.name}</h3>
          <span className={styles.creator}>by {style.creator}</span>
          <div className={styles.meta}>
            <span>{formatCount(style.downloads ?? 0)} downloads</span>
            {(style.rating ?? 0) > 0 && <span>Rating: {style.rating}</span>}
            {(style.size_mb ?? 0) > 0 && <span>{style.size_mb} MB</span>}
          </div>
          <BaseModelChip name={style.base_model} />
          <Description html={style.description} />
          {(style.tags?.length ?? 0) > 0 && (
            <div className={styles.detailBlock}>
              <h4 className={styles.blockTitle}>Tags</h4>
              <WordChips words={style.tags ?? []} />
            </div>
          )}
          {(style.trigger_words?.length ?? 0) > 0 && (
            <div className={styles.detailBlock}>
              <h4 className={styles.blockTitle}>Trigger words</h4>
              <WordChips words={style.trigger_words ?? []} />
            </div>
          )}
          <CatalogueLink url={style.civitai_url} />
          <div className={styles.detailFooter}>
            <DownloadState style={current} onDownload={onDownload} />
          </div>
        </div>
      </div>
    </StyleOverlay>
  );
}
