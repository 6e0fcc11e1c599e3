export { useQueueStore, createQueueStore, type QueueState } from './queueStore';
export { useSettingsStore, createSettingsStore, SETTING_DEFAULTS, type UserSettings, type ThemeSetting } from './settingsStore';
export { useUiStore, createUiStore, type UiState, type QuimbelCompare } from './uiStore';
export { submitJob, createSubmitJob, type JobBodies, type JobEndpoint } from './submitJob';
export { createAutoSave, type AutoSave, type AutoSaveOptions, type TimerSeam } from './autoSave';
export { useLutListStore, createLutListStore, type LutListState } from './lutListStore';
export { useDraft, useDraftStore } from './draftStore';
export { registerPendingSaves, finishPendingSaves, finishSavesWhenWindowCloses, WINDOW_CLOSING_EVENT } from './pendingSaves';
export { sameBesideProgress, sameShownItem } from './itemChanges';
