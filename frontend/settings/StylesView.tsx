import { useEffect, useRef, useState } from 'react';
import { ToastLaneFrame } from '../shell/feedback';
import { useStore } from 'zustand';
import type { CatalogueStyle } from '../shell/api/types';
import { CatalogueSection, CatalogueToolbar } from './CatalogueSection';
import { InstalledSection } from './InstalledSection';
import { DownloadDialog, RemoveDialog } from './StyleDialogs';
import { CatalogueDetail, InstalledDetail } from './StyleDetails';
import { StylesContext } from './StylesContext';
import { createStylesStore } from './stylesStore';
import styles from './StylesView.module.css';

/** The canvas of the mode "styles": installed styles above, the catalogue below. */
export function StylesView() {
  const [store] = useState(() => createStylesStore());
  const installedLoading = useStore(store, (s) => s.installedLoading);
  const installed = useStore(store, (s) => s.installed);
  const catalogueDetail = useStore(store, (s) => s.catalogueDetail);
  const installedDetailKey = useStore(store, (s) => s.installedDetailKey);
  const [pendingDownload, setPendingDownload] = useState<CatalogueStyle | null>(null);
  const [pendingRemoval, setPendingRemoval] = useState<{ key: string; name: string } | null>(null);
  const searched = useRef(false);

  useEffect(() => {
    void store.getState().loadInstalled();
  }, [store]);

  useEffect(() => {
    // The catalogue waits for the installed list, so that installed results are marked.
    if (installedLoading || searched.current) return;
    searched.current = true;
    const { search, sort } = store.getState();
    void search('', sort);
  }, [installedLoading, store]);

  const installedDetail = installed.find((style) => style.key === installedDetailKey);

  return (
    <StylesContext.Provider value={store}>
      <ToastLaneFrame>
        <div className={styles.view} data-testid="styles-view">
          <CatalogueToolbar />
          <InstalledSection onRemove={(style) => setPendingRemoval({ key: style.key, name: style.name })} />
          <CatalogueSection onDownload={setPendingDownload} />
        </div>
      </ToastLaneFrame>
      {installedDetail && (
        <InstalledDetail
          style={installedDetail}
          onRemove={() => setPendingRemoval({ key: installedDetail.key, name: installedDetail.name })}
        />
      )}
      {catalogueDetail && (
        <CatalogueDetail
          style={catalogueDetail.style}
          sample={catalogueDetail.sample}
          onDownload={() => setPendingDownload(catalogueDetail.style)}
        />
      )}
      {pendingDownload && (
        <DownloadDialog
          style={pendingDownload}
          onCancel={() => setPendingDownload(null)}
          onDownload={(strength) => {
            setPendingDownload(null);
            void store.getState().download(pendingDownload, strength);
          }}
        />
      )}
      {pendingRemoval && (
        <RemoveDialog
          name={pendingRemoval.name}
          onCancel={() => setPendingRemoval(null)}
          onRemove={() => {
            setPendingRemoval(null);
            void store.getState().remove(pendingRemoval.key);
          }}
        />
      )}
    </StylesContext.Provider>
  );
}
