// The timeline editor, as other parts of the page reach it.
export { useEditorStore, createEditorStore, type EditorStoreOptions } from './store/editorStore';
export type { EditorState, EditorFields, EditorActions, EditorMode, EditorPanel, EditorTool } from './store/editorState';
export * as editorClient from './editorClient';
export { localMediaUrl } from './editorClient';
export type { EditorProject, MediaBinItem, EditorExportStatus } from './editorRecords';
export { EditorExportPanel } from './export/EditorExportPanel';
export { EditorProjectList } from './projects/EditorProjectList';
