import { useEffect, useRef, useState } from 'react';
import { downloadModel } from '../shell/api/client';
import { useUiStore } from '../shell/stores';
import type { ModelStatus } from '../shell/api/types';
import { formatSize, groupByTier } from './model/inventory';
import styles from './SettingsModal.module.css';

export interface ModelInventoryProps {
  data: ModelStatus | null;
  loading: boolean;
  expanded: boolean;
  onToggleExpand: () => void;
  onRefresh: () => void;
}

export function ModelInventory({ data, loading, expanded, onToggleExpand, onRefresh }: ModelInventoryProps) {
  const [downloading, setDownloading] = useState<ReadonlySet<string>>(() => new Set(data?.downloading ?? []));
  // One load per opening of the section: a failed load waits for Refresh or the next opening.
  const autoLoaded = useRef(false);

  useEffect(() => {
    if (!expanded) {
      autoLoaded.current = false;
      return;
    }
    if (!data && !loading && !autoLoaded.current) {
      autoLoaded.current = true;
      onRefresh();
    }
  }, [expanded, data, loading, onRefresh]);

  // Downloads whose end arrived: a status read before that end (answered late) still names them.
  const [endedKeys, setEndedKeys] = useState<ReadonlySet<string>>(() => new Set());

  // Every status that names downloads in progress adds them to the set, unless they ended since.
  const [seenData, setSeenData] = useState(data);
  if (seenData !== data) {
    setSeenData(data);
    const running = (data?.downloading ?? []).filter((key) => !endedKeys.has(key));
    if (running.length) setDownloading(new Set([...downloading, ...running]));
  }

  const percents = useUiStore((s) => s.modelDownloadPercents);
  // A download that ended leaves the set, and the list is read again to show it installed.
  const ended = useUiStore((s) => s.modelDownloadEnded);
  const [seenEnd, setSeenEnd] = useState(ended);
  if (seenEnd !== ended) {
    setSeenEnd(ended);
    if (ended) {
      setEndedKeys(new Set(endedKeys).add(ended.key));
      if (downloading.has(ended.key)) {
        const next = new Set(downloading);
        next.delete(ended.key);
        setDownloading(next);
      }
    }
  }
  const refreshedFor = useRef(ended);
  useEffect(() => {
    if (refreshedFor.current === ended) return;
    refreshedFor.current = ended;
    onRefresh();
  }, [ended, onRefresh]);

  const get = async (key: string) => {
    setEndedKeys((current) => new Set([...current].filter((k) => k !== key)));
    setDownloading((current) => new Set(current).add(key));
    try {
      await downloadModel(key);
    } catch {
      setDownloading((current) => {
        const next = new Set(current);
        next.delete(key);
        return next;
      });
    }
  };

  return (
    <div className={styles.inventory} data-testid="model-inventory">
      <div className={styles.row}>
        <h3 className={styles.groupTitle}>Model Inventory</h3>
        <button type="button" className={styles.small} onClick={onToggleExpand}>
          {expanded ? 'Collapse' : 'Expand'}
        </button>
      </div>
      {expanded && (
        <>
          <button type="button" className={styles.refresh} disabled={loading} onClick={onRefresh}>
            {loading ? 'Scanning...' : 'Refresh'}
          </button>
          {data &&
            groupByTier(data).map((group) => (
              <div key={group.tier} className={styles.tier} data-tier={group.tier}>
                <div className={styles.tierHeader}>
                  <span className={styles.tierLabel}>{group.label}</span>
                  {group.stats && <span className={styles.by}>{group.stats}</span>}
                </div>
                {group.models.map((model) => (
                  <div key={model.key} className={styles.modelRow} data-model={model.key}>
                    <span className={styles.dot} style={{ background: model.installed ? '#4ade80' : '#f87171' }} />
                    <span className={styles.modelName}>{model.display_name}</span>
                    <span className={styles.mono}>{formatSize(model.size_mb)}</span>
                    {!model.installed &&
                      (downloading.has(model.key) || model.key in percents ? (
                        <span className={styles.faded}>Downloading...{model.key in percents && ` ${percents[model.key]}%`}</span>
                      ) : (
                        <button
                          type="button"
                          className={styles.small}
                          title="Download from HuggingFace"
                          onClick={() => void get(model.key)}
                        >
                          Get
                        </button>
                      ))}
                  </div>
                ))}
              </div>
            ))}
        </>
      )}
    </div>
  );
}
