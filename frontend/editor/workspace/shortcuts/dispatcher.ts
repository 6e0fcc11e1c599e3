// The editor's keyboard actions over the store. The shuttle's quick-press count is the only
// state; the clock is passed in so the 400 ms rule can be driven in tests.
import { invertKeybindings, keyComboFromEvent, type EditorAction, type KeyPress } from '../../model';
import type { EditorState } from '../../store/editorState';

export interface EditorStoreApi {
  getState(): EditorState;
  setState(partial: Partial<EditorState>): void;
}

const frame = 1 / 30;
const quickPressMs = 400;

const tools = {
  'tools.select': 'select',
  'tools.blade': 'blade',
  'tools.ripple': 'ripple',
  'tools.roll': 'roll',
  'tools.slip': 'slip',
  'tools.slide': 'slide',
  'tools.trackSelectFwd': 'track-select-forward',
} as const;

export interface EditorDispatcher {
  /** The action a press names under the current bindings, if any. */
  actionFor(press: KeyPress): EditorAction | null;
  run(action: EditorAction, press: Pick<KeyPress, 'shiftKey'>): void;
}

export function createEditorDispatcher(store: EditorStoreApi, now: () => number = () => performance.now()): EditorDispatcher {
  let lastForwardAt = -Infinity;
  let quickPresses = 0;

  const shuttle = (speed: number) => {
    const s = store.getState();
    s.setShuttleSpeed(speed);
    if (!store.getState().isPlaying) store.getState().play();
  };
  const stop = () => store.getState().pause();
  const seek = (seconds: number) => store.getState().setPlayheadPosition(seconds);

  return {
    actionFor(press) {
      return invertKeybindings(store.getState().keybindings).get(keyComboFromEvent(press)) ?? null;
    },
    run(action, { shiftKey }) {
      const s = store.getState();
      const p = s.playheadPosition;
      const selected = [...s.selectedClipIds];
      if (action in tools) {
        s.setActiveTool(tools[action as keyof typeof tools]);
        return;
      }
      switch (action) {
        case 'transport.play':
          return s.togglePlayback();
        case 'transport.shuttleBack':
          if (s.shuttleSpeed > 0) return stop();
          return shuttle(s.shuttleSpeed === 0 ? -1 : Math.max(-8, s.shuttleSpeed * 2));
        case 'transport.stop':
          return stop();
        case 'transport.shuttleFwd': {
          const at = now();
          quickPresses = at - lastForwardAt < quickPressMs ? quickPresses + 1 : 1;
          lastForwardAt = at;
          return shuttle(Math.min(8, 2 ** (quickPresses - 1)));
        }
        case 'transport.frameBack':
          s.pause();
          return seek(Math.max(0, p - frame));
        case 'transport.frameFwd':
          s.pause();
          return seek(p + frame);
        case 'transport.jumpBack':
          return seek(Math.max(0, p - (shiftKey ? 1 : frame)));
        case 'transport.jumpFwd':
          return seek(p + (shiftKey ? 1 : frame));
        case 'transport.home':
          return seek(0);
        case 'transport.end':
          return seek(s.getTotalDuration());
        case 'marks.in':
          return s.setInPoint(p);
        case 'marks.out':
          return s.setOutPoint(p);
        case 'marks.clearBoth':
          s.setInPoint(null);
          return s.setOutPoint(null);
        case 'edit.split':
          for (const id of selected) store.getState().splitClip(id, p);
          return;
        case 'edit.delete':
          if (selected.length > 0) s.rippleDelete(selected);
          return;
        case 'edit.cut':
          return s.cutClips();
        case 'edit.copy':
          return s.copyClips();
        case 'edit.paste':
          return s.pasteClips(p);
        case 'edit.duplicate':
          if (selected.length > 0) s.duplicateClips(selected);
          return;
        case 'edit.selectAll':
          return s.selectAll();
        case 'edit.deselect':
          return s.editorMode === 'ship' ? s.setEditorMode('edit') : s.deselectAll();
        case 'edit.undo':
          return s.undo();
        case 'edit.redo':
          return s.redo();
        case 'project.save':
          void s.saveProject();
          return;
        case 'project.export':
          return s.setEditorMode('ship');
        case 'project.gapGen': {
          const v1 = s.tracks.find((t) => t.name === 'V1');
          const gap = v1 ? s.detectGaps(v1.id)[0] : undefined;
          if (gap) s.openGapModal(gap);
          return;
        }
        case 'project.viewToggle':
          return s.setTimelineViewMode(s.timelineViewMode === 'timeline' ? 'storyboard' : 'timeline');
        case 'zoom.in':
          return s.setZoomLevel(s.zoomLevel * 1.25);
        case 'zoom.out':
          return s.setZoomLevel(s.zoomLevel / 1.25);
      }
    },
  };
}
